// One SQLite file: statements and queries with their values bound as positional parameters.
// The last query's reader stays open until the next query runs or the file is closed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace GameClient {

class SqliteError : public std::runtime_error {
public:
    // `what` says what failed; `cause`, when the database gave one, is its own message, which
    // the text then ends with ("Cannot prepare ...: database is locked").
    explicit SqliteError(const std::string& what, const std::string& cause = {})
        : std::runtime_error(cause.empty() ? what : what + ": " + cause), _cause(cause.empty() ? what : cause) {}
    // Why it failed, apart from the statement: the same for every statement a lock refuses.
    const std::string& cause() const { return _cause; }

private:
    std::string _cause;
};

using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// What the last OpenDB found besides a sound file, for the owner of a store to act on.
enum class SqliteOpenFault {
    None,
    // Another connection held a lock through the whole wait. Transient: the file stays open
    // for reading, but this tool writes nothing to it (and waits no more for it).
    Locked,
    // The file or its folder cannot be written (a read-only file system, a file without write
    // permission): the file stays open for reading, and this tool writes nothing to it.
    ReadOnly,
    // Not a database, a corrupt file, or a file that fails its check: no connection.
    Damaged,
    // The file cannot be opened, read or written (a folder in its place, a folder that cannot
    // be written, an I/O error): no connection. Not damage: the file may be sound.
    Unavailable,
};

// The rows of one query. Reading after the reader was closed finds no more rows.
class SqliteReader {
public:
    SqliteReader(sqlite3* db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    ~SqliteReader() { Close(); }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    // Moves to the next row; false at the end (or once closed). SQL errors raise.
    bool Read();
    bool IsNull(int column) const;
    std::string GetString(int column) const;
    int64_t GetInt64(int column) const;
    void Close();
    bool IsClosed() const { return _stmt == nullptr; }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt;
};

class SqliteTool {
public:
    SqliteTool() = default;
    ~SqliteTool() { CloseDB(); }
    SqliteTool(const SqliteTool&) = delete;
    SqliteTool& operator=(const SqliteTool&) = delete;

    // Opens the file of a connection text "URI=file:" + path (the prefix is stripped and the
    // rest opened as a plain path; SQLite makes the file when it is missing), checks the whole
    // file ("PRAGMA quick_check": a plain open reads only its first page) and that it can take
    // a write lock, and logs "Sqlite: Connected to db". A lock held by another connection is
    // waited for (see SetLockWait); one that outlasts the wait leaves the file open read only,
    // with a warning. A sound file that cannot be written is open read only too, with an error
    // "Sqlite: ...". A file that cannot be opened, is damaged or fails its check is refused
    // with "Sqlite: " + the reason; the tool then holds no connection. openFault() tells which.
    void OpenDB(const std::string& connectionString);
    bool IsOpen() const { return _dbConnection != nullptr; }
    SqliteOpenFault openFault() const { return _openFault; }
    // Open, but locked by another connection or not writable when it was opened: statements
    // that would write raise SqliteError at once.
    bool IsReadOnly() const { return _readOnly; }

    // How long a statement waits for another connection's lock (3 seconds unless set; a caller
    // may shorten it). Applies to connections opened afterwards.
    static void SetLockWait(int milliseconds);

    // Runs one statement; true when it reports an affected-row count of 0 or more. SQL
    // errors raise SqliteError.
    bool ExecuteCmd(const std::string& sql, std::initializer_list<SqlValue> params = {});
    bool ExecuteCmd(const std::string& sql, const std::vector<SqlValue>& params);
    // Closes the previous reader, runs the query and keeps its reader.
    std::shared_ptr<SqliteReader> ExecuteQuery(const std::string& sql, std::initializer_list<SqlValue> params = {});
    std::shared_ptr<SqliteReader> ExecuteQuery(const std::string& sql, const std::vector<SqlValue>& params);
    // Closes the reader and the connection; safe to call at any time.
    void CloseDB();

    // The connection text of a path.
    static std::string ConnectionString(const std::string& path) { return "URI=file:" + path; }

private:
    sqlite3_stmt* Prepare(const std::string& sql, const SqlValue* params, size_t count);
    sqlite3* _dbConnection = nullptr;
    std::shared_ptr<SqliteReader> _dbReader;
    SqliteOpenFault _openFault = SqliteOpenFault::None;
    bool _readOnly = false;
};

}  // namespace GameClient
