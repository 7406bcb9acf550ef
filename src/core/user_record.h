// The device's own key/value records ("user.qdb", table ClientInfo), fronted by a cache. A
// value written while the store is closed lives in the cache only.
//
// No fault of the file ever reaches a caller: a damaged file is set aside and made again when
// the store opens; a file that cannot be opened, a full disk or a failed statement leave the
// store working on its cache (a write that failed is kept there for the rest of the process).
// The first fault of an open is logged ("Sqlite: ..."), not every statement after it. A file
// locked by another connection is read but not written in this process.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/singleton.h"
#include "core/sqlite_tool.h"

namespace GameClient {

class UserRecord : public Singleton<UserRecord> {
public:
    using Singleton::GetInstance;

    void InitDB();
    void CloseDB();
    bool IsOpen() const { return _sqlTool != nullptr; }

    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& defaultValue);
    void SetInt(const std::string& key, int value);
    int GetInt(const std::string& key, int defaultValue);
    void SetBool(const std::string& key, bool value);
    bool GetBool(const std::string& key, bool defaultValue);

    // True on the first launch of a new application build: the client setting "AppDate"
    // differs, as exact text, from the record "AppDate" the last launch stored.
    static bool IsFirstLaunchOfBuild();

private:
    friend class Singleton<UserRecord>;
    UserRecord() = default;
    std::optional<std::string> GetRecord(const std::string& key);
    void SetRecord(const std::string& key, const std::string& value);
    void LogFault(const SqliteError& e);

    std::unique_ptr<SqliteTool> _sqlTool;
    std::string _dbName = "user.qdb";
    std::unordered_map<std::string, std::string> _recordMap;
    bool _faultLogged = false;  // since the last InitDB
};

}  // namespace GameClient
