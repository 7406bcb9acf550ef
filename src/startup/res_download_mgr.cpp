#include "startup/res_download_mgr.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/file_list.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/game_config.h"
#include "core/http_request.h"
#include "core/resource_path.h"
#include "core/zip_utility.h"
#include "platform/engine/log.h"
#include "startup/download_path.h"
#include "startup/launch_request_limits.h"
#include "startup/log_excerpt.h"

namespace GameClient {

namespace {

// Counts every line of the comparison except empty ones and those already current.
constexpr int kLinesPerFrame = 101;

// Sums of listed sizes stay meaningful however large the listed values are.
void AddSaturated(int64_t& sum, int64_t value) {
    if (value > 0 && sum > std::numeric_limits<int64_t>::max() - value)
        sum = std::numeric_limits<int64_t>::max();
    else
        sum += value;
}

int AddSaturated(int a, int b) {
    // Added in 64 bits, where two ints cannot overflow, then clamped: 2147483647 plus 1 stays
    // 2147483647.
    int64_t s = int64_t{a} + b;
    return static_cast<int>(std::clamp<int64_t>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::optional<std::string> ResDownloadMgr::ServerFolder(const char* key) {
    auto value = GameConfig::GetServerConfig(key);
    if (!value || value->empty()) {
        engine::Debug::LogError(std::string("ResDownloadMgr: the server configuration has no \"") + key + "\"");
        return std::nullopt;
    }
    if (!HttpRequest::IsWebAddress(*value) || value->back() != '/') {
        engine::Debug::LogError(std::string("ResDownloadMgr: \"") + key +
                                "\" must be an http or https address ending in '/': " + *value);
        return std::nullopt;
    }
    return value;
}

namespace {

// Milliseconds from 1970-01-01 00:00 to now, on the local clock (the offset from UTC added).
double LocalMilliseconds() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds, so a zone two hours ahead of UTC adds 7200 * 1000 = 7200000
    // milliseconds.
    return std::chrono::duration<double, std::milli>(now.time_since_epoch()).count() +
           static_cast<double>(local.tm_gmtoff) * 1000.0;
}

int64_t ListedSize(std::string_view text) { return std::max<int64_t>(0, ParseInt64(std::string(text)).value_or(0)); }

// True when the installed copy of the bundle is the listed one: its checksum is the listed
// number (the texts may differ: "0123" is 123), and a downloaded copy still lies at the listed
// path (a cleaner may have deleted it; another version may have moved it). A packaged copy
// needs no look: the package does not change under us.
bool IsInstalled(AssetPathCache& cache, const std::string& name, const std::string& listedPath, uint64_t listedCrc) {
    std::optional<std::string> text = cache.GetFileCrc(name);
    std::optional<uint64_t> crc = text ? ParseUInt64(*text) : std::nullopt;
    if (!crc || *crc != listedCrc) return false;
    std::string file = cache.GetBundlePath(name);
    if (!AssetPathCache::IsDownloadedPath(file)) return true;
    std::string_view relative = std::string_view(file).substr(AssetConfig::PersistentDataPath().size());
    if (DownloadPathKey(relative) != DownloadPathKey(listedPath)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// The paths that a list's lines have claimed. Two lines may not name one file, and no line may
// name a file inside another's file, nor a folder above it: the one would need a folder where
// the other is a file. Compared by DownloadPathKey.
class PathClaims {
public:
    enum class Conflict { None, Taken, InsideFile, FolderOfFile };

    Conflict Check(const std::string& path, std::string* other) const {
        std::string key = DownloadPathKey(path);
        if (_files.count(key)) return Conflict::Taken;
        if (auto it = _folders.find(key); it != _folders.end()) {
            *other = it->second;
            return Conflict::FolderOfFile;
        }
        for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
            if (auto it = _files.find(key.substr(0, slash)); it != _files.end()) {
                *other = it->second;
                return Conflict::InsideFile;
            }
        }
        return Conflict::None;
    }
    void Claim(const std::string& path) {
        std::string key = DownloadPathKey(path);
        _files.emplace(key, path);
        for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
            _folders.emplace(key.substr(0, slash), path);
    }
    static std::string Describe(Conflict conflict, const std::string& other) {
        switch (conflict) {
            case Conflict::Taken: return "is listed for another bundle";
            case Conflict::InsideFile: return "lies inside the listed file \"" + LogQuoted(other) + "\"";
            case Conflict::FolderOfFile: return "is a folder of the listed file \"" + LogQuoted(other) + "\"";
            case Conflict::None: break;
        }
        return {};
    }

private:
    std::unordered_map<std::string, std::string> _files;    // key -> the path as listed
    std::unordered_map<std::string, std::string> _folders;  // key -> the first file below it
};

// The judgement of a list's entry lines, in list order. It keeps what earlier lines claimed (the
// first line for a name, or for a path, wins) and counts the refused lines.
class ListComparison {
public:
    // What one entry line asks for: nothing when it is current (and then it is not counted
    // against the frame), refused or a repeat of a bundle; else a new download task.
    struct Verdict {
        bool current = false;
        std::shared_ptr<ResDownloadTask> task;
    };

    ListComparison(std::string baseUrl, AssetPathCache& cache) : _baseUrl(std::move(baseUrl)), _cache(cache) {}

    Verdict Compare(const FileListLine& line, int lineNumber) {
        // Bundle names are resource paths too: the database and the asset manager take
        // them only in their checked form.
        std::optional<std::string> checkedName = ResourcePath::Validate(line.bundleName);
        std::string name = checkedName.value_or(std::string(line.bundleName));
        std::string why;
        std::optional<std::string> path = CheckDownloadPath(line.relativePath, &why);
        std::optional<uint64_t> crc = ParseUInt64(std::string(line.checksum));
        if (checkedName && path && crc && IsInstalled(_cache, name, *path, *crc)) {
            if (_names.insert(name).second) _paths.Claim(*path);
            return {.current = true, .task = nullptr};
        }
        std::string other;
        if (!checkedName) {
            Refuse(lineNumber, "the bundle name \"" + LogQuoted(name) + "\" is not a resource path");
        } else if (!path) {
            Refuse(lineNumber, "the path \"" + LogQuoted(line.relativePath) + "\" " + why);
        } else if (_names.count(name)) {
            // A repeat of a bundle: the first line made the task.
        } else if (auto conflict = _paths.Check(*path, &other); conflict != PathClaims::Conflict::None) {
            Refuse(lineNumber, "the path \"" + LogQuoted(*path) + "\" " + PathClaims::Describe(conflict, other));
        } else {
            return {.current = false, .task = NewTask(line, lineNumber, name, *path, crc)};
        }
        return {};
    }

    int Refused() const { return _refused; }

private:
    void Refuse(int lineNumber, const std::string& why) {
        ++_refused;
        engine::Debug::LogWarning("ResDownloadMgr: file list line " + std::to_string(lineNumber) + " skipped: " + why);
    }

    std::shared_ptr<ResDownloadTask> NewTask(const FileListLine& line, int lineNumber, const std::string& name,
                                             const std::string& path, std::optional<uint64_t> crc) {
        if (!crc)
            engine::Debug::LogWarning("ResDownloadMgr: file list line " + std::to_string(lineNumber) +
                                      ": the checksum \"" + LogQuoted(line.checksum) + "\" of " + LogQuoted(name) +
                                      " is not a number; the file cannot be verified");
        _names.insert(name);
        _paths.Claim(path);
        auto task = std::make_shared<ResDownloadTask>();
        task->_bundleName = name;
        task->_filePath = path;
        task->_url = _baseUrl + ResourcePath::EncodeForUrl(path);
        task->_fileSize = ListedSize(line.size);
        task->_crc32 = crc.value_or(0);
        task->_priority = ParseInt32(std::string(line.priority)).value_or(0);
        return task;
    }

    const std::string _baseUrl;
    AssetPathCache& _cache;
    std::unordered_set<std::string> _names;
    PathClaims _paths;
    int _refused = 0;
};

}  // namespace

bool ResDownloadMgr::IsCreated() { return Existing() != nullptr; }

ResDownloadMgr::ResDownloadMgr() { Setup(); }

ResDownloadMgr::~ResDownloadMgr() { Shutdown(); }

// The callbacks are in place before the downloader starts, and the hand-over loop starts last
// because it uses the downloader from its first step. The callbacks capture this manager, so it
// has to outlive the downloader's work.
void ResDownloadMgr::Setup() {
    _resDownloader = std::make_unique<ResDownloader>();
    _resDownloader->SetReceiveDataCallback([this](int64_t length, int tag) { OnDownloadData(length, tag); });
    _resDownloader->SetDownloadFinishCallback(
        [this](const std::shared_ptr<ResDownloadTask>& task, bool success) { OnDownloadFinish(task, success); });
    _resDownloader->Start();
    _handOver = AppInterface::Start(HandOver());
}

void ResDownloadMgr::Shutdown() {
    // The loop is stopped before the downloader is shut down, so it does not go on to feed a
    // downloader that has ended. StopCoroutine is tested first because it may be unset.
    if (_handOver.valid() && !_handOver.IsDone() && AppInterface::StopCoroutine) AppInterface::Stop(_handOver);
    _handOver = {};
    if (_resDownloader) _resDownloader->Shutdown();
}

std::string ResDownloadMgr::VersionRequestUrl(const std::string& address, double milliseconds) {
    char text[64];
    // Fixed notation keeps an exponent out of the address: 1700000000000 is written as those 13
    // digits. The buffer has ample room for clock values, which is what this is meant for.
    auto end = std::to_chars(text, text + sizeof text, milliseconds, std::chars_format::fixed).ptr;
    return address + "?n=" + std::string(text, end);
}

// --- 1. the version ---

void ResDownloadMgr::StartGetVersion() {
    // The retry count and both flags are reset before the coroutine starts, so a caller polling
    // the finish flag does not see the result of an earlier request.
    _getVersionRetryCount = 0;
    _isGetVersionFinish = false;
    _isGetVersionSuccess = false;
    AppInterface::Start(GetVersionAttempt());
}

engine::Task ResDownloadMgr::GetVersionAttempt() {
    auto base = ServerFolder("version_url");
    if (!base) {
        _isGetVersionFinish = true;
        _isGetVersionSuccess = false;
        co_return;
    }
    co_await engine::WaitForSeconds(1);
    std::string url = VersionRequestUrl(*base + "android/version", LocalMilliseconds());
    engine::Debug::Log("Version Url: " + url);
    bool replied = false;
    std::string body, error;
    const LaunchRequestLimits limits = LaunchRequestLimits::Defaults();
    co_await HttpRequest::CreateGetRequestCoroutine(
        url,
        [&](const std::vector<uint8_t>& data) {
            replied = true;
            body.assign(data.begin(), data.end());
        },
        [&](const std::string& text) { error = text; }, limits.For(limits.versionMaxBytes));
    if (replied) {
        // A reply is never retried: a body that is no number will not become one.
        _isGetVersionFinish = true;
        engine::Debug::Log("VersionStr: " + LogExcerpt(body));
        auto version = ParseInt32(body);
        if (version) _newVersion = *version;
        _isGetVersionSuccess = version.has_value();
        co_return;
    }
    engine::Debug::LogWarning("Get ResVersion Fail : " + error);
    if (++_getVersionRetryCount < MaxRetryCount) {
        AppInterface::Start(GetVersionAttempt());
    } else {
        _isGetVersionFinish = true;
        _isGetVersionSuccess = false;
    }
}

// --- 2. the file list ---

void ResDownloadMgr::StartGetFileList() {
    _getFileListRetryCount = 0;
    _fileListData.reset();
    _isGetFileListFinish = false;
    _isGetFileListSuccess = false;
    AppInterface::Start(GetFileListAttempt());
}

engine::Task ResDownloadMgr::GetFileListAttempt() {
    auto base = ServerFolder("res_url");
    if (!base) {
        _isGetFileListFinish = true;
        _isGetFileListSuccess = false;
        co_return;
    }
    co_await engine::WaitForSeconds(1);
    std::string url = *base + "android/" + "filelist_" + std::to_string(_newVersion) + ".db";
    std::optional<std::vector<uint8_t>> body;
    std::string error;
    const LaunchRequestLimits limits = LaunchRequestLimits::Defaults();
    co_await HttpRequest::CreateGetRequestCoroutine(
        url, [&](const std::vector<uint8_t>& data) { body = data; }, [&](const std::string& text) { error = text; },
        limits.For(limits.fileListMaxBytes));
    if (body) {
        // Decompressed into a buffer that never grows past the cap: a list of a few hundred
        // bytes may claim hundreds of megabytes.
        auto list = ZipUtility::UnzipData(*body, static_cast<size_t>(limits.fileListMaxBytes));  // logs why not
        body.reset();
        if (list && !list->empty()) {
            _fileListData = std::make_shared<const std::vector<uint8_t>>(std::move(*list));
            _isGetFileListFinish = true;
            _isGetFileListSuccess = true;
            co_return;
        }
        if (list) engine::Debug::LogWarning("ResDownloadMgr: the file list " + url + " is empty");
    } else {
        engine::Debug::LogWarning("ResDownloadMgr: cannot get the file list " + url + ": " + error);
    }
    if (++_getFileListRetryCount < MaxRetryCount) {
        AppInterface::Start(GetFileListAttempt());
    } else {
        _isGetFileListFinish = true;
        _isGetFileListSuccess = false;
    }
}

// --- 3. the comparison ---

void ResDownloadMgr::StartCompareFileList() {
    _isCompareFileListFinish = false;
    _isCompareFileListSuccess = false;
    _hasNewFileNeedDownload = false;
    AppInterface::Start(CompareFileList());
}

engine::Task ResDownloadMgr::CompareFileList() {
    std::shared_ptr<const std::vector<uint8_t>> data = _fileListData;
    std::optional<std::string> base = data ? ServerFolder("res_url") : std::nullopt;
    if (!data || !base) {
        _isCompareFileListFinish = true;
        _isCompareFileListSuccess = false;
        co_return;
    }
    // Built apart and put in place at the end, so a pass or a second comparison meanwhile
    // never sees half a list.
    std::map<std::string, std::shared_ptr<ResDownloadTask>> tasks;
    ListComparison comparison(*base + "android/", AssetPathCache::GetInstance());
    FileListReader reader(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    FileListLine line;
    int counter = 0;
    int lineNumber = 0;
    while (reader.Next(line)) {
        ++lineNumber;
        if (line.empty) continue;
        if (line.isEntry) {
            ListComparison::Verdict verdict = comparison.Compare(line, lineNumber);
            if (verdict.current) continue;  // current: not counted against the frame
            if (verdict.task) {
                _resUpdateInfo.TotalNum += 1;
                AddSaturated(_resUpdateInfo.TotalSize, verdict.task->_fileSize);
                tasks.emplace(verdict.task->_bundleName, std::move(verdict.task));
            }
        }
        if (++counter >= kLinesPerFrame) {
            counter = 0;
            co_await engine::WaitForNextFrame();
        }
    }
    if (comparison.Refused() > 0)
        engine::Debug::LogWarning("ResDownloadMgr: " + std::to_string(comparison.Refused()) +
                                  " lines of the file list were refused; the version is not stored on this list");
    co_await engine::WaitForNextFrame();
    KeepComparison(std::move(tasks), comparison.Refused());
}

void ResDownloadMgr::KeepComparison(std::map<std::string, std::shared_ptr<ResDownloadTask>> tasks, int refused) {
    _taskMap = std::move(tasks);
    _taskKeys.emplace();
    for (const auto& [name, task] : _taskMap) _taskKeys->push_back(name);
    _refusedLineCount = refused;
    _isCompareFileListFinish = true;
    _isCompareFileListSuccess = true;
    _hasNewFileNeedDownload = !_taskMap.empty();
}

// --- 4. download passes ---

void ResDownloadMgr::StartDownload(int priority) {
    // The new number separates this pass from downloads still running from an earlier one: bytes
    // that arrive with tag 1 are ignored once the current tag is 2.
    ++_downloadTag;
    _dataCurLength = _downloadCurLength = _downloadTotalLength = 0;
    _downloadCurNum = _downloadTotalNum = 0;
    // Tasks that were queued but not yet handed over are not lost; they are still in _taskMap and
    // are picked again below if they qualify.
    _taskList.clear();
    for (const auto& [name, task] : _taskMap) {
        // A running task is left out so that it is not handed over twice, and so it is missing
        // from this pass's totals as well.
        if (task->_isDownloading || task->_priority < priority) continue;
        ++_downloadTotalNum;
        AddSaturated(_downloadTotalLength, task->_fileSize);
        task->_tag = _downloadTag;
        _taskList.push_back(task);
    }
    // The hand-over takes from the back: highest priority first, and among equals in name order.
    std::sort(_taskList.begin(), _taskList.end(), [](const auto& a, const auto& b) {
        return a->_priority != b->_priority ? a->_priority < b->_priority : a->_bundleName > b->_bundleName;
    });
}

// Runs once per frame for as long as the manager is set up. It updates the downloader first and
// then hands over one task at most, provided there is room.
engine::Task ResDownloadMgr::HandOver() {
    for (;;) {
        try {
            _resDownloader->Update();
            if (!_taskList.empty() && !_resDownloader->IsFullWork()) {
                auto task = std::move(_taskList.back());
                _taskList.pop_back();
                // Marked before it is handed over, so that a StartDownload in the meantime skips
                // it; after the move below this pointer is empty.
                task->_isDownloading = true;
                _resDownloader->AddDownloadTask(std::move(task));
            }
        } catch (const std::exception& e) {
            // A throwing finish callback must not end the hand-over for the rest of the process.
            engine::Debug::LogError(std::string("ResDownloadMgr: ") + e.what());
        }
        // Stands outside the try block, so the loop waits a frame even after an exception and does
        // not spin.
        co_await engine::WaitForNextFrame();
    }
}

void ResDownloadMgr::OnDownloadData(int64_t length, int tag) {
    // Bytes of an older pass are left out, since its tasks are not part of the current totals.
    if (tag == _downloadTag) AddSaturated(_dataCurLength, length);
}

// Called for failures as well as successes. A failed task stays in _taskMap with its downloading
// mark cleared, so the next StartDownload can list it again.
void ResDownloadMgr::OnDownloadFinish(const std::shared_ptr<ResDownloadTask>& task, bool success) {
    task->_isDownloading = false;
    // Counted by the pass that listed it, even when a comparison has replaced the map since.
    if (task->_tag == _downloadTag) {
        // Pass counters rise for failures too, so _downloadCurNum can reach _downloadTotalNum with
        // bundles still missing. The success-only counts are in _resUpdateInfo.
        ++_downloadCurNum;
        AddSaturated(_downloadCurLength, task->_fileSize);
    }
    // Only this very task leaves the map: a newer comparison's task for the same bundle stays.
    auto it = _taskMap.find(task->_bundleName);
    if (success && it != _taskMap.end() && it->second == task) {
        _taskMap.erase(it);
        _resUpdateInfo.CurNum += 1;
        AddSaturated(_resUpdateInfo.CurSize, task->_fileSize);
    }
    // Comes last, so the callback sees the map and counters already updated.
    if (_fileFinishCallback) _fileFinishCallback(task->_bundleName, success);
}

// --- queries ---

void ResDownloadMgr::AddPriority(const std::string& bundleName, int amount) {
    auto it = _taskMap.find(bundleName);
    // Changes only the task's value. A queue that is already sorted keeps its order, so the new
    // priority affects selection and order from the next StartDownload on. Names without a pending
    // task are ignored.
    if (it != _taskMap.end()) it->second->_priority = AddSaturated(it->second->_priority, amount);
}

void ResDownloadMgr::AddPriorityByPath(const std::string& prefix, int amount) {
    if (!_taskKeys) return;
    for (const std::string& name : *_taskKeys) {
        if (name.rfind(prefix, 0) != 0 || !_taskMap.count(name)) continue;
        if (const std::vector<std::string>* deps = AssetManager::GetInstance().GetDependency(name))
            for (const std::string& dep : *deps) AddPriority(dep, amount);
        AddPriority(name, amount);
    }
}

// Sums the full listed size of what is still in the map. A running download counts in full until
// it succeeds, and a failed one keeps counting.
int64_t ResDownloadMgr::GetTotalDownloadLength() const {
    int64_t sum = 0;
    for (const auto& [name, task] : _taskMap) AddSaturated(sum, task->_fileSize);
    return sum;
}

// The limit is inclusive, as in StartDownload, but running tasks are counted here, so the result
// can be larger than that pass's total.
int64_t ResDownloadMgr::GetDownloadLengthByPriority(int priority) const {
    int64_t sum = 0;
    for (const auto& [name, task] : _taskMap)
        if (task->_priority >= priority) AddSaturated(sum, task->_fileSize);
    return sum;
}

int ResDownloadMgr::GetDownloadCountByPriority(int priority) const {
    int count = 0;
    for (const auto& [name, task] : _taskMap)
        if (task->_priority >= priority) ++count;
    return count;
}

// Returns a copy in name order, which stays valid when tasks finish later.
std::vector<std::string> ResDownloadMgr::GetDownloadList() const {
    std::vector<std::string> names;
    names.reserve(_taskMap.size());
    for (const auto& [name, task] : _taskMap) names.push_back(name);
    return names;
}

}  // namespace GameClient
