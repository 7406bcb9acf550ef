// Faults of SQLite files as another process or the device would cause them.
//
//   SqliteDiskFaults disk;        // connections opened from now on write through it
//   disk.SetFull(true);           // every write fails as on a full disk (SQLITE_FULL)
//
//   SqliteLock lock(path, SqliteLock::Kind::Exclusive);   // another connection holds the file
//   lock.Release();
#pragma once

#include <string>

struct sqlite3;

namespace testsupport {

// While it lives, the default file layer of SQLite in this process: the system's, except that
// writes fail with SQLITE_FULL while the disk is "full". Connections opened before it was made
// keep the system's layer. One at a time.
class SqliteDiskFaults {
public:
    SqliteDiskFaults();
    ~SqliteDiskFaults();
    SqliteDiskFaults(const SqliteDiskFaults&) = delete;
    SqliteDiskFaults& operator=(const SqliteDiskFaults&) = delete;

    void SetFull(bool full);
};

// Another connection to a database file holding a lock on it until released, in the middle of
// a transaction that has written (its journal stands beside the file): Reserved lets others
// read but not write, Exclusive keeps others from reading too (a writer committing). Release
// rolls the transaction back.
class SqliteLock {
public:
    enum class Kind { Reserved, Exclusive };
    SqliteLock(const std::string& path, Kind kind);
    ~SqliteLock();
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;

    void Release();

private:
    sqlite3* _db = nullptr;
};

}  // namespace testsupport
