/*
 * Keeps key/value records in a memory cache backed by one SQLite table. Writes go to the cache
 * first and then to the table; reads try the cache and query the table only on a miss. The typed
 * setters and getters store text and convert it on the way back. A SqliteError from a statement is
 * caught here and logged through a flag that InitDB resets, so callers see a default instead.
 * CloseDB leaves the cache filled, so cached records stay readable and hide the table's values
 * after a reopen.
 */
#include "core/user_record.h"

#include "core/asset_config.h"
#include "core/game_config.h"
#include "core/sqlite_store.h"
#include "platform/engine/log.h"

namespace GameClient {

void UserRecord::InitDB() {
    // A second call while open changes nothing, and the fault flag keeps its state.
    if (_sqlTool) return;
    _faultLogged = false;
    // A damaged file is set aside and made again: its records are lost, the launch is not.
    _sqlTool = SqliteStore::Open(AssetConfig::PersistentDataPath() + _dbName);
    if (!_sqlTool) {
        // The open logged why; the cache serves alone. That is the one line of this open.
        _faultLogged = true;
        return;
    }
    // Creating the table is a write and would raise here. If the table is missing, later queries
    // raise and GetRecord turns that into no record.
    if (_sqlTool->IsReadOnly()) return;  // locked or not writable: its table is there or not
    bool created = false;
    try {
        created = _sqlTool->ExecuteCmd(
            "CREATE TABLE IF NOT EXISTS ClientInfo(ClientKey char(512),ClientValue char(512),PRIMARY KEY (ClientKey))");
    } catch (const SqliteError& e) {
        LogFault(e);
    }
    if (!created) engine::Debug::LogError("Create ClientInfo DB Fail!");
}

void UserRecord::CloseDB() {
    if (!_sqlTool) return;
    _sqlTool->CloseDB();
    _sqlTool.reset();
}

void UserRecord::LogFault(const SqliteError& e) {
    if (_faultLogged) return;
    _faultLogged = true;
    engine::Debug::LogError(std::string("Sqlite: ") + e.what() + " (user.qdb: the records are kept in memory)");
}

std::optional<std::string> UserRecord::GetRecord(const std::string& key) {
    auto it = _recordMap.find(key);
    if (it != _recordMap.end()) return it->second;
    if (!_sqlTool) return std::nullopt;
    try {
        auto reader = _sqlTool->ExecuteQuery("select ClientValue from ClientInfo where ClientKey = ?", {key});
        if (reader->Read()) {
            std::string text = reader->GetString(0);
            // The text is copied out first; closing now ends the statement rather than leaving it
            // open until the next query.
            reader->Close();
            _recordMap[key] = text;
            return text;
        }
        reader->Close();
    } catch (const SqliteError& e) {
        LogFault(e);
    }
    // A miss is not cached, so asking again for an absent key runs the query again.
    return std::nullopt;
}

void UserRecord::SetRecord(const std::string& key, const std::string& value) {
    _recordMap[key] = value;
    if (!_sqlTool || _sqlTool->IsReadOnly()) return;
    try {
        // Replacing relies on ClientKey being the primary key: a second write of a key takes the
        // old row's place.
        _sqlTool->ExecuteCmd("replace into ClientInfo (ClientKey, ClientValue) values (?, ?)", {key, value});
    } catch (const SqliteError& e) {
        LogFault(e);  // the cache keeps the value for the rest of the process
    }
}

void UserRecord::SetString(const std::string& key, const std::string& value) { SetRecord(key, value); }

std::string UserRecord::GetString(const std::string& key, const std::string& defaultValue) {
    return GetRecord(key).value_or(defaultValue);
}

void UserRecord::SetInt(const std::string& key, int value) { SetRecord(key, std::to_string(value)); }

int UserRecord::GetInt(const std::string& key, int defaultValue) {
    auto v = GetRecord(key);
    // Missing, empty and unparsable text all give the default: a stored "abc" read with default 5
    // gives 5.
    if (!v || v->empty()) return defaultValue;
    return ParseInt32(*v).value_or(defaultValue);
}

void UserRecord::SetBool(const std::string& key, bool value) { SetRecord(key, value ? "True" : "False"); }

bool UserRecord::GetBool(const std::string& key, bool defaultValue) {
    auto v = GetRecord(key);
    if (!v || v->empty()) return defaultValue;
    return ParseTruth(*v).value_or(defaultValue);
}

bool UserRecord::IsFirstLaunchOfBuild() {
    // Both sides fall back to empty text, so a setting and a record that are both missing count as
    // equal and give false. Nothing is stored here: the answer stays true until the record is set
    // to the new value.
    return GameConfig::GetClientConfig("AppDate", "") != GetInstance().GetString("AppDate", "");
}

}  // namespace GameClient
