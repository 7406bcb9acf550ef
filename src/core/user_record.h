// The device's own key/value records ("user.qdb", table ClientInfo), fronted by a cache. A
// value written while the store is closed lives in the cache only. Without a usable file the
// store works on its cache alone.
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

    // Closes and empties the cache (between tests).
    void ResetForTests();

private:
    friend class Singleton<UserRecord>;
    UserRecord() = default;
    std::optional<std::string> GetRecord(const std::string& key);
    void SetRecord(const std::string& key, const std::string& value);

    std::unique_ptr<SqliteTool> _sqlTool;
    std::string _dbName = "user.qdb";
    std::unordered_map<std::string, std::string> _recordMap;
};

}  // namespace GameClient
