/*
 * Wraps one SQLite connection and the reader of its latest query. OpenDB keeps a connection only
 * after the file has passed its checks. Prepare compiles a statement and binds its values;
 * ExecuteCmd then runs it to the end, while ExecuteQuery gives it to a SqliteReader that steps it
 * row by row. The reader owns its statement but only borrows the connection, which the tool
 * closes. Errors while opening are logged, later SQL errors raise SqliteError.
 */
#include "core/sqlite_tool.h"

#include <sqlite3.h>

#include "engine/log.h"

namespace GameClient {

namespace {
constexpr int kBusyTimeoutMs = 250;
constexpr const char* kPrefix = "URI=file:";

[[noreturn]] void Raise(sqlite3* db, const std::string& what) {
    throw SqliteError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
}  // namespace

bool SqliteReader::Read() {
    if (!_stmt) return false;
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Copied before Close, because the message belongs to the connection and later calls on it may
    // overwrite it.
    std::string msg = sqlite3_errmsg(_db);
    Close();
    throw SqliteError("Query failed: " + msg);
}

bool SqliteReader::IsNull(int column) const {
    return !_stmt || sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

std::string SqliteReader::GetString(int column) const {
    if (!_stmt) return {};
    // The text is fetched before its size: this call may convert the value to UTF-8, and the byte
    // count must be that of the converted text. Using the count also keeps embedded zero bytes. A
    // NULL column gives an empty string.
    const unsigned char* text = sqlite3_column_text(_stmt, column);
    int n = sqlite3_column_bytes(_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : std::string();
}

int64_t SqliteReader::GetInt64(int column) const { return _stmt ? sqlite3_column_int64(_stmt, column) : 0; }

void SqliteReader::Close() {
    if (_stmt) sqlite3_finalize(_stmt);
    // The null pointer marks the reader as closed, so the destructor can call Close again without
    // finalizing twice.
    _stmt = nullptr;
}

void SqliteTool::OpenDB(const std::string& connectionString) {
    // The earlier connection goes first, so a failed open leaves the tool with none, not with the
    // old one.
    CloseDB();
    std::string path = connectionString.rfind(kPrefix, 0) == 0 ? connectionString.substr(std::char_traits<char>::length(kPrefix))
                                                                : connectionString;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string error;
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    } else if (sqlite3_db_readonly(db, "main") == 1) {
        // SQLite may open a write-protected file read-only and still report success, so this case
        // needs its own test.
        error = "attempt to write a readonly database";
    } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // SQLite reads the file lazily; read its schema now so that a damaged file is refused here.
        char* msg = nullptr;
        if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, &msg) != SQLITE_OK) {
            error = msg ? msg : sqlite3_errmsg(db);
        }
        sqlite3_free(msg);
    }
    if (!error.empty()) {
        // A failed open usually still yields a handle, which has to be closed.
        if (db) sqlite3_close_v2(db);
        engine::Debug::LogError("Sqlite: " + error + " (" + path + ")");
        return;
    }
    _dbConnection = db;
    engine::Debug::Log("Sqlite: Connected to db");
}

sqlite3_stmt* SqliteTool::Prepare(const std::string& sql, const SqlValue* params, size_t count) {
    if (!_dbConnection) throw SqliteError("Sqlite: the database is not open");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_dbConnection, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Raise(_dbConnection, "Cannot prepare \"" + sql + "\"");
    for (size_t i = 0; i < count; ++i) {
        int idx = static_cast<int>(i) + 1;
        // SQLITE_TRANSIENT makes SQLite copy the text. ExecuteQuery depends on this, as its reader
        // steps the statement after the parameters may be gone.
        int rc = std::visit(
            [&](const auto& v) -> int {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) return sqlite3_bind_null(stmt, idx);
                else if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(stmt, idx, v);
                else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(stmt, idx, v);
                else return sqlite3_bind_text(stmt, idx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            },
            params[i]);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            Raise(_dbConnection, "Cannot bind parameter " + std::to_string(idx));
        }
    }
    return stmt;
}

bool SqliteTool::ExecuteCmd(const std::string& sql, std::initializer_list<SqlValue> params) {
    return ExecuteCmd(sql, std::vector<SqlValue>(params));
}

bool SqliteTool::ExecuteCmd(const std::string& sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt = Prepare(sql, params.data(), params.size());
    int rc;
    // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) Raise(_dbConnection, "Statement failed");
    return sqlite3_changes(_dbConnection) >= 0;
}

std::shared_ptr<SqliteReader> SqliteTool::ExecuteQuery(const std::string& sql, std::initializer_list<SqlValue> params) {
    return ExecuteQuery(sql, std::vector<SqlValue>(params));
}

std::shared_ptr<SqliteReader> SqliteTool::ExecuteQuery(const std::string& sql, const std::vector<SqlValue>& params) {
    // This closes the old reader even if a caller still holds it; its Read then returns false.
    if (_dbReader) _dbReader->Close();
    _dbReader.reset();
    _dbReader = std::make_shared<SqliteReader>(_dbConnection, Prepare(sql, params.data(), params.size()));
    return _dbReader;
}

void SqliteTool::CloseDB() {
    // The statement is finalized first so that the connection can close at once; sqlite3_close_v2
    // keeps it alive while statements remain.
    if (_dbReader) _dbReader->Close();
    _dbReader.reset();
    if (_dbConnection) sqlite3_close_v2(_dbConnection);
    _dbConnection = nullptr;
}

}  // namespace GameClient
