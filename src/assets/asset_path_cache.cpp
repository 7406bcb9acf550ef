/*
 * Resolves bundle names to full paths and checksums from three sources: paths already resolved in
 * memory, the rows of the resource database, and the packaged list. Names from callers and from
 * the list are normalised before they serve as keys. Packaged checksums are held twice, so that
 * downloads can overwrite one copy and the other can restore it. Replacing a file takes
 * InvalidateForWrite, then the write, then UpdateDBCache, or RestoreRow if the write failed. A
 * failing statement is caught and logged, and path look-ups then fall back on the package.
 */
#include "assets/asset_path_cache.h"

#include <cctype>
#include <iterator>

#include "assets/file_list.h"
#include "core/asset_config.h"
#include "core/file_utils.h"
#include "core/resource_path.h"
#include "core/sqlite_store.h"
#include "core/user_record.h"
#include "core/zip_utility.h"
#include "platform/engine/log.h"

namespace GameClient {

namespace {
// UpdateDBCache and GetBundlePath both pick the root here, so the path cached when a row is
// written equals the one built when that row is read back in a later launch.
const std::string& RootOf(int64_t version) {
    return version <= 0 ? AssetConfig::StreamingAssetsPath() : AssetConfig::PersistentDataPath();
}
}  // namespace

void AssetPathCache::InitFileList() {
    auto bytes = FileUtils::GetFileData(GetFileListPath());
    // A missing or empty list leaves the maps as they are, without a log line.
    if (!bytes || bytes->empty()) return;
    auto text = ZipUtility::UnzipData(*bytes);
    if (!text) {
        engine::Debug::LogError("AssetPathCache: the packaged file list cannot be decompressed; it gives no entries");
        return;
    }
    // The view borrows the bytes of text, which must outlive the reader; what the maps keep is
    // copied into strings.
    std::string_view view(reinterpret_cast<const char*>(text->data()), text->size());
    FileListReader reader(view);
    FileListLine line;
    while (reader.Next(line)) {
        if (!line.isEntry) continue;
        auto name = ResourcePath::Validate(line.bundleName);
        auto path = ResourcePath::Validate(line.relativePath, true);
        if (!name || !path) {
            engine::Debug::LogWarning("AssetPathCache: file list entry refused: " + std::string(line.bundleName) + "|" +
                                      std::string(line.relativePath));
            continue;
        }
        // Skipping the whole entry also skips its checksum, so a name's path and checksum come
        // from the same line of the list.
        if (!_bundlePathInternalMap.emplace(*name, *path).second) continue;  // the first entry of a name stands
        _bundleCrcMap[*name] = std::string(line.checksum);
        _packagedCrcMap[*name] = std::string(line.checksum);
    }
}

void AssetPathCache::InitDB() {
    if (_sqlTool) return;
    // A damaged file is set aside and made again. The rows that said which downloaded files
    // are installed go with it: the stored version is forgotten first, so that the next
    // comparison checks every file against the server's list. A locked file or one that cannot
    // be opened is not damage: it stays, and so does the version.
    _lastStoreError.clear();
    _sqlTool = SqliteStore::Open(AssetConfig::PersistentDataPath() + _dbName,
                                 [] { UserRecord::GetInstance().SetInt("ResVersion", 0); });
    if (!_sqlTool) {
        engine::Debug::LogWarning("AssetPathCache: this launch runs without " + _dbName);
        return;
    }
    if (_sqlTool->IsReadOnly()) return;  // locked or not writable: read, never written (logged by the open)
    // This must come before CreateDB: CREATE TABLE IF NOT EXISTS leaves an existing table alone,
    // whatever its columns are.
    RebuildOtherLayout();
    CreateDB();
    // The update commits twice per downloaded file; truncating the rollback journal instead of
    // deleting it halves that cost and keeps each commit as durable as before.
    try {
        _sqlTool->ExecuteQuery("PRAGMA journal_mode=TRUNCATE")->Close();
    } catch (const SqliteError& e) {
        engine::Debug::LogWarning(std::string("Sqlite: ") + e.what());
    }
}

void AssetPathCache::RebuildOtherLayout() {
    // Our columns, in order, the first the primary key. A table that differs passes the file's
    // check, but every write naming these columns would fail, or add rows instead of replacing.
    static const char* const kColumns[] = {"bundlename", "filepath", "crc", "version"};
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string found;
    bool same = true;
    size_t count = 0;
    try {
        auto r = _sqlTool->ExecuteQuery("PRAGMA table_info(ResInfo)");
        for (; r->Read(); ++count) {
            std::string name = r->GetString(1);
            bool key = r->GetInt64(5) != 0;
            found += (found.empty() ? "" : ",") + name;
            // The bound on count is tested before kColumns is indexed, so a fifth column makes the
            // layout differ instead of reading past the array. Names are compared in lower case,
            // so BundleName matches bundlename.
            same = same && count < std::size(kColumns) && lower(name) == kColumns[count] && key == (count == 0);
        }
        r->Close();
    } catch (const SqliteError& e) {
        ReportStoreError(e);
        return;
    }
    // The count is needed as well as same: a table with just the first three columns leaves same
    // true, but 3 is not 4, so it is made again.
    if (count == 0 || (same && count == std::size(kColumns))) return;  // no table yet, or ours
    engine::Debug::LogWarning("AssetPathCache: ResInfo has the columns " + found +
                              ", not ours; it is made again and the stored resource version cleared");
    // Cleared before the drop, so that if the process ends between the two steps the rows are not
    // lost while the old version still stands.
    UserRecord::GetInstance().SetInt("ResVersion", 0);
    if (!Execute("DROP TABLE ResInfo")) engine::Debug::LogError("DROP DB Fail!");
}

// Uses _sqlTool without testing it, so a caller must first make sure that the database is open.
bool AssetPathCache::Execute(const std::string& sql, std::initializer_list<SqlValue> params) {
    if (_sqlTool->IsReadOnly()) return false;  // logged once, when it was opened
    try {
        return _sqlTool->ExecuteCmd(sql, params);
    } catch (const SqliteError& e) {
        ReportStoreError(e);
        return false;
    }
}

void AssetPathCache::ReportStoreError(const SqliteError& e) {
    // A lock held through the launch fails every look-up for the same cause: one line says it.
    if (e.cause() == _lastStoreError) return;
    // Only the latest cause is kept: causes A, A, A give one line, but A, B, A give three.
    _lastStoreError = e.cause();
    engine::Debug::LogError(std::string("Sqlite: ") + e.what());
}

void AssetPathCache::CreateDB() {
    if (!_sqlTool) return;
    if (!Execute("CREATE TABLE IF NOT EXISTS ResInfo(BundleName char(256),FilePath char(256),Crc char(256), Version "
                 "int,PRIMARY KEY (BundleName))"))
        engine::Debug::LogError("Create DB Fail!");
}

void AssetPathCache::DropDB() {
    if (!_sqlTool) return;
    // The rows go but the table stays, so later writes need no new CreateDB.
    if (!Execute("delete from ResInfo")) engine::Debug::LogError("DROP DB Fail!");
}

void AssetPathCache::CloseDB() {
    if (!_sqlTool) return;
    _sqlTool->CloseDB();
    // The null pointer is what the other methods take as having no database, and it lets InitDB
    // open the file again.
    _sqlTool.reset();
}

std::string AssetPathCache::GetFileListPath() const { return AssetConfig::StreamingAssetsPath() + _fileListName; }

std::string AssetPathCache::GetPackagedBundlePath(const std::string& bundleName) const {
    auto name = ResourcePath::Validate(bundleName);
    if (!name) return {};
    auto packaged = _bundlePathInternalMap.find(*name);
    return AssetConfig::StreamingAssetsPath() + (packaged != _bundlePathInternalMap.end() ? packaged->second : *name);
}

std::string AssetPathCache::GetBundlePath(const std::string& bundleName) {
    auto name = ResourcePath::Validate(bundleName);
    if (!name) {
        engine::Debug::LogError("AssetPathCache.GetBundlePath: '" + bundleName + "' is not a safe relative path");
        return {};
    }
    // A hit is returned without asking the database, so code that changes a row must also update
    // or drop this entry, as UpdateDBCache and ForgetDownload do.
    if (auto hit = _bundlePathMap.find(*name); hit != _bundlePathMap.end()) return hit->second;
    bool unanswered = false;  // the database could not say (locked, say): decide again next time
    if (_sqlTool) {
        try {
            // For example, a row with FilePath "ui/a.ab" and Version 3 gives the writable folder
            // plus "ui/a.ab"; with Version 0 the same row gives the streaming folder plus
            // "ui/a.ab".
            auto r = _sqlTool->ExecuteQuery("select FilePath,Version from ResInfo where BundleName = ?", {*name});
            if (r->Read()) {
                auto path = ResourcePath::Validate(r->GetString(0), true);
                int64_t version = r->GetInt64(1);
                r->Close();
                if (path) {
                    std::string full = RootOf(version) + *path;
                    _bundlePathMap[*name] = full;
                    return full;
                }
                engine::Debug::LogWarning("AssetPathCache: the ResInfo row of " + *name + " holds an unsafe path");
            }
            r->Close();
        } catch (const SqliteError& e) {
            ReportStoreError(e);
            unanswered = true;
        }
    }
    if (auto packaged = _bundlePathInternalMap.find(*name); packaged != _bundlePathInternalMap.end()) {
        std::string full = AssetConfig::StreamingAssetsPath() + packaged->second;
        // After a failed query, a cached packaged path would hide a downloaded file's row for as
        // long as the entry lived. A row with an unsafe path does count as an answer, so that case
        // is cached.
        if (!unanswered) _bundlePathMap[*name] = full;
        return full;
    }
    return AssetConfig::StreamingAssetsPath() + *name;
}

std::optional<std::string> AssetPathCache::GetFileCrc(const std::string& bundleName) const {
    auto name = ResourcePath::Validate(bundleName);
    if (!name) return std::nullopt;
    auto it = _bundleCrcMap.find(*name);
    // No value tells an unknown bundle apart from one whose recorded checksum is an empty text.
    // The database is not asked here; its checksums arrive through UpdateBundleCrcMap.
    if (it == _bundleCrcMap.end()) return std::nullopt;
    return it->second;
}

bool AssetPathCache::UpdateDBCache(const std::string& bundleName, const std::string& filePath, const std::string& crc,
                                   int version) {
    auto name = ResourcePath::Validate(bundleName);
    auto path = ResourcePath::Validate(filePath, true);
    if (!name || !path) {
        engine::Debug::LogError("AssetPathCache.UpdateDBCache: refused " + bundleName + "|" + filePath);
        return false;
    }
    // Memory is updated ahead of the row, so this launch uses the new file even when nothing can
    // be recorded.
    _bundlePathMap[*name] = RootOf(version) + *path;
    _bundleCrcMap[*name] = crc;
    if (!_sqlTool) return false;
    return Execute("replace into ResInfo (BundleName, FilePath, Crc, Version) values (?, ?, ?, ?)",
                   {*name, *path, crc, int64_t{version}});
}

bool AssetPathCache::IsDownloadedPath(const std::string& fullPath) {
    const std::string& root = AssetConfig::PersistentDataPath();
    // The strict size test excludes the root itself. The comparison is by exact characters, so a
    // root spelled in another letter case does not match.
    return fullPath.size() > root.size() && fullPath.compare(0, root.size(), root) == 0;
}

// The name must already be normalised, since it is used as a key directly. Without a packaged
// checksum the entry is erased, and GetFileCrc then gives no value.
void AssetPathCache::ForgetDownload(const std::string& name) {
    _bundlePathMap.erase(name);
    if (auto packaged = _packagedCrcMap.find(name); packaged != _packagedCrcMap.end())
        _bundleCrcMap[name] = packaged->second;
    else
        _bundleCrcMap.erase(name);
}

bool AssetPathCache::InvalidateForWrite(const std::string& bundleName, const std::string& filePath,
                                        std::optional<ResInfoRow>* previous) {
    // The pointer must not be null. It is cleared first, so that an early failure leaves no stale
    // row for RestoreRow to write back.
    previous->reset();
    auto name = ResourcePath::Validate(bundleName);
    auto path = ResourcePath::Validate(filePath);
    if (!name || !path) return false;
    const std::string key = ResourcePath::CaseKey(*path);
    // Names are gathered before anything is forgotten, because ForgetDownload erases from the very
    // map walked below. A name found in both the map and the table is listed twice, and forgetting
    // it twice changes nothing more.
    std::vector<std::string> others;
    // Rows recorded while no database was open live in the path map only.
    for (const auto& [other, full] : _bundlePathMap)
        if (other != *name && IsDownloadedPath(full) &&
            ResourcePath::CaseKey(std::string_view(full).substr(AssetConfig::PersistentDataPath().size())) == key)
            others.push_back(other);
    if (_sqlTool) {
        try {
            auto r = _sqlTool->ExecuteQuery(
                "select BundleName,FilePath,Crc,Version from ResInfo where BundleName = ? "
                "or lower(FilePath) = ?",
                {*name, key});
            while (r->Read()) {
                if (r->GetString(0) == *name)
                    previous->emplace(ResInfoRow{r->GetString(1), r->GetString(2), r->GetInt64(3)});
                else
                    others.push_back(r->GetString(0));
            }
            r->Close();
        } catch (const SqliteError& e) {
            ReportStoreError(e);
            // Leaving here, before the loop that forgets the other bundles, keeps memory as it was
            // when the rows could not be read.
            return false;
        }
    }
    for (const std::string& other : others) ForgetDownload(other);
    if (!_sqlTool) return true;
    return Execute("delete from ResInfo where BundleName = ? or lower(FilePath) = ?", {*name, key});
}

bool AssetPathCache::RestoreRow(const std::string& bundleName, const ResInfoRow& row) {
    auto name = ResourcePath::Validate(bundleName);
    if (!name || !_sqlTool) return false;
    // The maps need no repair, because InvalidateForWrite left this bundle's own cached path and
    // checksum in place.
    return Execute("replace into ResInfo (BundleName, FilePath, Crc, Version) values (?, ?, ?, ?)",
                   {*name, row.filePath, row.crc, row.version});
}

bool AssetPathCache::DropBrokenDownload(const std::string& bundleName, const std::string& why) {
    auto name = ResourcePath::Validate(bundleName);
    if (!name) return false;
    std::string file = GetBundlePath(*name);
    if (!IsDownloadedPath(file)) return false;
    engine::Debug::LogWarning("AssetPathCache: the downloaded bundle " + *name + " cannot be opened (" + why +
                              "); it is fetched again by the next update");
    ForgetDownload(*name);
    // The row has to go along with the cached path, or the next GetBundlePath would read it and
    // cache the broken download again. A cached path can outlast a closed database, hence the
    // test.
    if (_sqlTool) Execute("delete from ResInfo where BundleName = ?", {*name});
    // The stored version says every listed file is here; it is not, so the next check compares.
    UserRecord::GetInstance().SetInt("ResVersion", 0);
    return true;
}

void AssetPathCache::UpdateBundleCrcMap() {
    if (!_sqlTool) return;
    try {
        // A row's checksum replaces the packaged one of the same name, and names without a row
        // keep theirs. If reading fails partway, the rows already taken in stay.
        auto r = _sqlTool->ExecuteQuery("select BundleName,Crc from ResInfo");
        while (r->Read()) _bundleCrcMap[r->GetString(0)] = r->GetString(1);
        r->Close();
    } catch (const SqliteError& e) {
        ReportStoreError(e);
    }
}

void AssetPathCache::RestorePackagedState() {
    _bundlePathMap.clear();
    // Copied, not moved, so that the packaged checksums remain for ForgetDownload and for another
    // restore.
    _bundleCrcMap = _packagedCrcMap;
}

}  // namespace GameClient
