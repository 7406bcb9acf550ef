// The shell's own database files ("user.qdb", "game.qdb") opened for good. A damaged file (not
// a database, corrupt, or failing its check) must not stop a launch: it is set aside and a new
// one made in its place. A locked or unavailable file is not damage and is never set aside:
// the file may be sound, and the next launch finds it again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/sqlite_tool.h"

namespace GameClient {

class SqliteStore {
public:
    // Set-aside files of one store kept beside it; older ones are deleted.
    static constexpr int kKeptAside = 3;

    // The open file: writable, or read only when another connection held it locked (the tool
    // says so). A damaged file is set aside first (`beforeSetAside` runs before it goes, so that
    // whatever relied on its content can be disowned first) and a new one opened. None when
    // the file cannot be opened at all; the reason is in the log.
    static std::unique_ptr<SqliteTool> Open(const std::string& path, const std::function<void()>& beforeSetAside = {});

    // Renames the file, with its journals, to "<path>.bad-<seconds since 1970>-<n>" (n makes
    // the name unique) and keeps only the newest kKeptAside of those. False, with the reason in
    // the log, when it cannot be moved.
    static bool SetAside(const std::string& path);
};

}  // namespace GameClient
