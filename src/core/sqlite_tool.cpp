#include "core/sqlite_tool.h"

#include <sqlite3.h>

#include <atomic>

#include "platform/engine/log.h"

namespace GameClient {

namespace {
constexpr const char* kPrefix = "URI=file:";

[[noreturn]] void Raise(sqlite3* db, const std::string& what) {
    throw SqliteError(what, db ? sqlite3_errmsg(db) : "no database");
}
}  // namespace

bool SqliteReader::Read() {
    if (!_stmt) return false;
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string msg = sqlite3_errmsg(_db);
    Close();
    throw SqliteError("Query failed", msg);
}

bool SqliteReader::IsNull(int column) const { return !_stmt || sqlite3_column_type(_stmt, column) == SQLITE_NULL; }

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

namespace {
// A lock is transient: another process committing, or this one's own second connection. A few
// seconds cover every commit; a lock held longer is a connection that keeps its transaction.
std::atomic<int> g_lockWaitMs{3000};

SqliteOpenFault FaultOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return SqliteOpenFault::Locked;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return SqliteOpenFault::Damaged;
        default: return SqliteOpenFault::Unavailable;
    }
}

// Runs one statement of the open-time checks; the first row's first column, when asked for.
int Check(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bool first = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (firstValue && first) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                *firstValue = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    return rc;
}
}  // namespace

void SqliteTool::SetLockWait(int milliseconds) { g_lockWaitMs = milliseconds; }

void SqliteTool::OpenDB(const std::string& connectionString) {
    CloseDB();
    std::string path = connectionString.rfind(kPrefix, 0) == 0
                           ? connectionString.substr(std::char_traits<char>::length(kPrefix))
                           : connectionString;
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string error;
    SqliteOpenFault fault = SqliteOpenFault::None;
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        fault = SqliteOpenFault::Unavailable;
    } else {
        sqlite3_busy_timeout(db, g_lockWaitMs);
        // SQLite reads the file lazily and a plain open reads only its first page: check every
        // page now, so that damage anywhere is refused here and not by a later statement. The
        // immediate transaction proves that this connection can write. A file SQLite opened for
        // reading only (the file or its folder cannot be written) still has rows worth reading
        // (which files are installed), once it passes its check.
        std::string verdict;
        rc = Check(db, "PRAGMA quick_check", &verdict);
        if (rc == SQLITE_OK && verdict != "ok") {
            error = "the file fails its check: " + verdict;
            fault = SqliteOpenFault::Damaged;
        } else if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
            fault = SqliteOpenFault::ReadOnly;
        } else if (rc == SQLITE_OK) {
            rc = Check(db, "BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) Check(db, "ROLLBACK");
        }
        if (rc != SQLITE_OK && fault == SqliteOpenFault::None) {
            error = sqlite3_errmsg(db);
            fault = FaultOf(rc);
        }
    }
    _openFault = fault;
    if (fault == SqliteOpenFault::ReadOnly) {
        _dbConnection = db;
        _readOnly = true;
        engine::Debug::LogError("Sqlite: " + path + " cannot be written; it is read only in this process");
        engine::Debug::Log("Sqlite: Connected to db");
        return;
    }
    if (fault == SqliteOpenFault::Locked) {
        // The lock outlasted the wait: this process reads what it can and writes nothing, and
        // no later statement waits again on the main thread.
        sqlite3_busy_timeout(db, 0);
        _dbConnection = db;
        _readOnly = true;
        engine::Debug::LogWarning("Sqlite: " + path + " is locked by another connection (" + error +
                                  "); it is read only in this process");
        engine::Debug::Log("Sqlite: Connected to db");
        return;
    }
    if (fault != SqliteOpenFault::None) {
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
        int rc = std::visit(
            [&](const auto& v) -> int {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    return sqlite3_bind_null(stmt, idx);
                else if constexpr (std::is_same_v<T, int64_t>)
                    return sqlite3_bind_int64(stmt, idx, v);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(stmt, idx, v);
                else
                    return sqlite3_bind_text(stmt, idx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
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
    if (_readOnly && !sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        throw SqliteError(
            "Statement refused: the database was locked by another connection or could not be "
            "written when it was opened; this process does not write it");
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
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
    if (_dbReader) _dbReader->Close();
    _dbReader.reset();
    if (_dbConnection) sqlite3_close_v2(_dbConnection);
    _dbConnection = nullptr;
    _readOnly = false;
}

}  // namespace GameClient
