// Where a bundle file lies. Bundles come with the package (under the streaming folder) or
// from the resource update (under the writable folder); the packaged file list names every
// packaged bundle with its path and checksum, and the resource database "game.qdb" (table
// ResInfo) records every bundle the update has written. Resolved paths are cached.
//
// Bundle names and relative paths from the file list, the database and callers go through the
// one path rule (core/resource_path.h): a refused entry is left out with a warning, and a
// refused name resolves to no path at all, so nothing outside the two roots is ever named.
// Names are normalised, so "ui\\a.ab" and "ui/a.ab" are one bundle.
//
// A damaged database file (not a database, corrupt, failing its check) does not stop the
// launch: it is set aside (core/sqlite_store.h), a fresh one is made, and the stored resource
// version ("ResVersion" of UserRecord) is set to 0, so that the next comparison checks every
// file again. A ResInfo of another layout is made again the same way. A file locked by another
// connection is transient: this launch reads it and writes nothing (so no file is replaced
// that its row could not follow); a file that cannot be opened leaves the launch without a
// database. Neither is set aside, and the stored version stands.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "assets/res_info_row.h"
#include "core/singleton.h"
#include "core/sqlite_tool.h"

namespace GameClient {

class AssetPathCache : public Singleton<AssetPathCache> {
public:
    using Singleton::GetInstance;

    // Reads the packaged "filelist.db": bundle name to relative path and to checksum. The first
    // entry of a name stands; a list that cannot be decompressed gives no entries.
    void InitFileList();
    // Opens "game.qdb" once (see above for a damaged, locked or unavailable file), then CreateDB.
    void InitDB();
    void CreateDB();
    // Deletes every row of ResInfo; the in-memory maps keep their values.
    void DropDB();
    void CloseDB();
    bool IsDBOpen() const { return _sqlTool != nullptr; }

    std::string GetFileListPath() const;
    // The cache, then the database row (Version <= 0: packaged, else downloaded), then the
    // packaged list, else the streaming folder plus the name itself (that last one uncached,
    // and the packaged path too while the database cannot answer).
    // A name the path rule refuses gives the empty text, with an error in the log.
    std::string GetBundlePath(const std::string& bundleName);
    // Where the package itself holds the bundle, whatever the resource update wrote: the
    // packaged list's path, else the streaming folder plus the name; the empty text for a name
    // the path rule refuses. The script host falls back to it when a downloaded file is refused.
    std::string GetPackagedBundlePath(const std::string& bundleName) const;
    std::optional<std::string> GetFileCrc(const std::string& bundleName) const;
    // Points the bundle at a file and records it; false when the database is not open or the
    // statement failed (the maps are updated either way), and false, changing nothing, when
    // the name or the path is refused.
    bool UpdateDBCache(const std::string& bundleName, const std::string& filePath, const std::string& crc, int version);
    // Before a downloaded file is written to `filePath`: deletes on disk the bundle's row and
    // every row that names the path in any letter case (the path may have come to this bundle
    // from another between versions), so that no row holds the file current while its bytes
    // change and a process killed meanwhile fetches it again. The other bundles are forgotten
    // in memory at once, since their file is going; the bundle's own cached path and checksum
    // stay on its old file until the new one is recorded (UpdateDBCache). *previous receives
    // the bundle's row as it was, for RestoreRow when the write fails (none without a row or a
    // database). False when a name or path is refused or the rows could not be deleted.
    bool InvalidateForWrite(const std::string& bundleName, const std::string& filePath,
                            std::optional<ResInfoRow>* previous);
    // Puts back a row that InvalidateForWrite deleted: the write failed, the old file stands.
    bool RestoreRow(const std::string& bundleName, const ResInfoRow& row);
    // A bundle that resolved to a downloaded file which cannot be opened (damaged or gone): its
    // row is deleted, it is forgotten in memory so that the packaged copy stands again, and the
    // stored resource version is cleared so that the next check compares the list again. True
    // when it was a download; a packaged bundle is left alone.
    bool DropBrokenDownload(const std::string& bundleName, const std::string& why);
    // True for a full path under the writable folder, where downloads lie.
    static bool IsDownloadedPath(const std::string& fullPath);
    // Every row's checksum into the checksum map.
    void UpdateBundleCrcMap();
    void ClearPathCache() { _bundlePathMap.clear(); }
    void ClearBundleCrcMap() { _bundleCrcMap.clear(); }
    // Forgets the cached paths and the checksums read from the database, and takes the
    // packaged list's checksums again (the first launch of a new build, after DropDB).
    void RestorePackagedState();

private:
    friend class Singleton<AssetPathCache>;
    AssetPathCache() = default;
    // Drops a ResInfo whose columns are not ours (CreateDB then makes it again).
    void RebuildOtherLayout();
    // Runs one statement on the open database: false, with the reason in the log, when it
    // fails, so a database fault costs the row and never the caller.
    bool Execute(const std::string& sql, std::initializer_list<SqlValue> params = {});
    // Forgets a bundle's download in memory: no cached path, the packaged checksum (if any).
    void ForgetDownload(const std::string& name);
    // Logs a store error as "Sqlite: ...", but not one of the same cause as the last.
    void ReportStoreError(const SqliteError& e);

    std::string _dbName = "game.qdb";
    std::string _fileListName = "filelist.db";
    std::unique_ptr<SqliteTool> _sqlTool;
    std::string _lastStoreError;  // the cause of the last store error logged on this connection
    std::unordered_map<std::string, std::string> _bundlePathMap;
    std::unordered_map<std::string, std::string> _bundlePathInternalMap;
    std::unordered_map<std::string, std::string> _bundleCrcMap;
    std::unordered_map<std::string, std::string> _packagedCrcMap;  // as the packaged list gave them
};

}  // namespace GameClient
