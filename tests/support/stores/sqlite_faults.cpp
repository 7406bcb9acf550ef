#include "stores/sqlite_faults.h"

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace testsupport {

namespace {

std::atomic<bool> g_full{false};
sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_faultVfs;

// A file of the fault layer: the system's file follows it in the same allocation.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultFile* Of(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real(); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (g_full) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1 of the methods: no shared memory, so these files take the rollback journal only,
// as the shell's stores do.
const sqlite3_io_methods kMethods = {1,
                                     &Close,
                                     &Read,
                                     &Write,
                                     &Truncate,
                                     &Sync,
                                     &FileSize,
                                     &Lock,
                                     &Unlock,
                                     &CheckReservedLock,
                                     &FileControl,
                                     &SectorSize,
                                     &DeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultFile* ff = Of(file);
    ff->base.pMethods = nullptr;
    int rc = g_system->xOpen(g_system, name, ff->real(), flags, outFlags);
    if (ff->real()->pMethods) ff->base.pMethods = &kMethods;
    return rc;
}

}  // namespace

SqliteDiskFaults::SqliteDiskFaults() {
    if (g_system) throw std::logic_error("SqliteDiskFaults: one at a time");
    g_system = sqlite3_vfs_find(nullptr);
    g_faultVfs = *g_system;
    g_faultVfs.iVersion = 1;
    g_faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_system->szOsFile;
    g_faultVfs.zName = "disk-faults";
    g_faultVfs.pNext = nullptr;
    g_faultVfs.xOpen = &Open;
    g_full = false;
    sqlite3_vfs_register(&g_faultVfs, 1);
}

SqliteDiskFaults::~SqliteDiskFaults() {
    sqlite3_vfs_unregister(&g_faultVfs);
    sqlite3_vfs_register(g_system, 1);
    g_system = nullptr;
    g_full = false;
}

void SqliteDiskFaults::SetFull(bool full) { g_full = full; }

SqliteLock::SqliteLock(const std::string& path, Kind kind) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(_db);
        sqlite3_close_v2(_db);
        throw std::runtime_error("SqliteLock: cannot open " + path + ": " + why);
    }
    // An immediate transaction holds the reserved lock; an exclusive one keeps readers out as
    // well. Either writes a little, so that its journal stands beside the file as a writer's
    // does in the middle of its transaction.
    const std::string sql = std::string(kind == Kind::Reserved ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE") +
                            "; CREATE TABLE IF NOT EXISTS held_by_another(a); INSERT INTO held_by_another VALUES (1)";
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(_db);
        sqlite3_close_v2(_db);
        throw std::runtime_error("SqliteLock: cannot lock " + path + ": " + why);
    }
}

SqliteLock::~SqliteLock() { Release(); }

void SqliteLock::Release() {
    if (!_db) return;
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(_db);
    _db = nullptr;
}

}  // namespace testsupport
