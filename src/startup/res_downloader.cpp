#include "startup/res_downloader.h"

#include <algorithm>
#include <filesystem>

#include "assets/asset_path_cache.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "platform/engine/log.h"
#include "platform/web/web_request.h"
#include "startup/res_download_handler.h"

namespace GameClient {

namespace {
ResDownloader::Options& Defaults() {
    static ResDownloader::Options options;
    return options;
}

void WriteAtomic(const std::string& path, const std::vector<uint8_t>& data) {
    FileWriter::WriteAtomic(path, data.data(), data.size());
}

// Makes the folder chain of a file's path; raises FileWriteError naming the folder.
void MakeFolderOf(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    std::error_code checked;
    if (!fs::is_directory(folder, checked))
        throw FileWriteError("cannot create the folder " + folder.string() +
                             (ec ? ": " + ec.message() : std::string()));
}
}  // namespace

void ResDownloader::SetDefaultOptions(Options options) { Defaults() = std::move(options); }
const ResDownloader::Options& ResDownloader::DefaultOptions() { return Defaults(); }

ResDownloader::ResDownloader() : ResDownloader(DefaultOptions()) {}

ResDownloader::ResDownloader(Options options) : _options(std::move(options)), _preAllocBuffer(kReceiveBufferSize) {
    if (!_options.writeFile) _options.writeFile = WriteAtomic;
}

ResDownloader::~ResDownloader() { Shutdown(); }

void ResDownloader::Start() {
    if (!_resSaveThread.joinable()) {
        {
            // A flag left set by Shutdown would make the new thread return at once.
            std::lock_guard lock(_resSaveLock);
            _stopSaving = false;
        }
        _resSaveThread = std::thread([this] { UpdateSaveRes(); });
    }
    if (_coroutines.empty()) {
        // Workers stopped in the middle of a fetch never gave their slot back.
        _curWorkCoroutineNum = 0;
        // All workers run from the start; the limit tested in Worker decides how many of them
        // fetch at once.
        for (int i = 0; i < MaxCoroutineNum; ++i) _coroutines.push_back(AppInterface::Start(Worker()));
    }
}

void ResDownloader::Shutdown() {
    // With the hooks unbound the entry component is gone, and its tasks went with it.
    for (const auto& h : _coroutines)
        if (!h.IsDone() && AppInterface::StopCoroutine) AppInterface::Stop(h);
    _coroutines.clear();
    if (_resSaveThread.joinable()) {
        {
            std::lock_guard lock(_resSaveLock);
            _stopSaving = true;
        }
        _saveWake.notify_all();
        // The thread ends the write in hand, then returns without taking further tasks; those stay
        // in the list until a later Start.
        _resSaveThread.join();
    }
}

std::shared_ptr<ResDownloadTask> ResDownloader::PickDownloadTask() {
    if (_downloadTaskQueue.empty()) return nullptr;
    auto task = std::move(_downloadTaskQueue.front());
    _downloadTaskQueue.pop_front();
    return task;
}

void ResDownloader::Report(const std::shared_ptr<ResDownloadTask>& task, bool success) {
    if (_downloadFinishCallback) _downloadFinishCallback(task, success);
}

void ResDownloader::ReportFailed(const std::shared_ptr<ResDownloadTask>& task, const std::string& why) {
    engine::Debug::LogWarning("ResDownloader: " + task->_bundleName + " (" + task->_filePath + ") " + why);
    Report(task, false);
}

engine::web::Limits ResDownloader::LimitsFor(const ResDownloadTask& task) const {
    engine::web::Limits limits = engine::web::WebRequest::DefaultLimits();
    limits.maxBodyBytes = _options.maxFileBytes;
    // The file is exactly its listed size; the margin only spares a list a little out of date.
    if (task._fileSize > 0) {
        uint64_t listed = static_cast<uint64_t>(task._fileSize);
        uint64_t margin = std::min(_options.sizeMarginBytes, UINT64_MAX - listed);
        limits.maxBodyBytes = std::min(_options.maxFileBytes, listed + margin);
    }
    limits.minAverageBytesPerSecond = _options.minAverageBytesPerSecond;
    limits.averageRateGraceSeconds = _options.averageRateGraceSeconds;
    return limits;
}

engine::Task ResDownloader::Worker() {
    for (;;) {
        std::shared_ptr<ResDownloadTask> task;
        // No await lies between this test and the increment, so two workers cannot take the same
        // slot. With a limit of 2, a third worker finds 2 < 2 false and leaves the task queued.
        if (_curWorkCoroutineNum < _maxWorkCoroutineNum) task = PickDownloadTask();
        if (!task) {
            co_await engine::WaitForNextFrame();
            continue;
        }
        ++_curWorkCoroutineNum;
        bool settled = false;
        try {
            co_await Fetch(task, &settled);
        } catch (const std::exception& e) {
            // The worker must outlive whatever went wrong with one task.
            engine::Debug::LogError("ResDownloader: download of " + task->_bundleName + " failed: " + e.what());
            // Fetch sets the flag before it reports or hands over, so an exception from the finish
            // callback does not cause a second report.
            if (!settled) Report(task, false);
        }
        --_curWorkCoroutineNum;
        co_await engine::WaitForNextFrame();
    }
}

engine::Task ResDownloader::Fetch(std::shared_ptr<ResDownloadTask> task, bool* settled) {
    // The folder is made by the save thread, for a verified file only: a folder made for a
    // file that never arrives could stand where a later file must go.
    task->_savePath = AssetConfig::PersistentDataPath() + task->_filePath;

    bool success = false;
    std::string cause;  // of the last try that failed
    for (int i = 0; i < MaxRetryCount && !success; ++i) {
        size_t presize = static_cast<size_t>(
            std::clamp<int64_t>(task->_fileSize, 0, static_cast<int64_t>(_options.maxPresizeBytes)));
        auto handler = std::make_shared<ResDownloadHandler>(std::span<uint8_t>(_preAllocBuffer), std::vector<uint8_t>{},
                                                            presize, task->_tag);
        handler->RegisterReceiveDataCallback([this](int64_t length, int tag) {
            if (_receiveCallback) _receiveCallback(length, tag);
        });
        auto request = engine::web::WebRequest::Get(task->_url);
        request->SetLimits(LimitsFor(*task));
        request->SetDownloadHandler(handler);
        request->Send();
        while (!request->isDone()) co_await engine::WaitForNextFrame();

        if (request->result() == engine::web::Result::ConnectionError) {
            engine::Debug::LogWarning(request->error());
            cause = request->error();
        } else if (request->result() != engine::web::Result::Success) {
            cause = request->error();  // an error status: its body fails the checksum anyway
        } else if (handler->GetCrc() == task->_crc32) {
            success = true;
            task->_data = handler->TakeDownloadData();
        } else {
            // An error page, a damaged or truncated body: no message for the try itself.
            cause = "checksum mismatch (" + std::to_string(handler->data().size()) + " bytes received, checksum " +
                    std::to_string(handler->GetCrc()) + ", listed " + std::to_string(task->_crc32) + ")";
        }
        request.reset();
        handler.reset();
        if (!success) co_await engine::WaitForSeconds(1);
    }
    if (!success) {
        *settled = true;
        ReportFailed(task, "failed after " + std::to_string(MaxRetryCount) + " tries: " + cause);
        co_return;
    }

    while (!SaveQueueHasRoom()) co_await engine::WaitForNextFrame();
    // The rows go before the file is touched: from here until the new row is written, no row
    // holds the path current, whatever happens to the process.
    if (!AssetPathCache::GetInstance().InvalidateForWrite(task->_bundleName, task->_filePath, &task->_replacedRow)) {
        engine::Debug::LogError("ResDownloader: " + task->_bundleName + " (" + task->_filePath +
                                ") is not replaced: its resource records cannot be removed");
        task->_data.reset();
        *settled = true;
        Report(task, false);
        co_return;
    }
    *settled = true;
    QueueForSaving(std::move(task));
}

bool ResDownloader::SaveQueueHasRoom() {
    std::lock_guard lock(_resSaveLock);
    return _pendingSaveFiles == 0;
}

void ResDownloader::QueueForSaving(std::shared_ptr<ResDownloadTask> task) {
    ++_savesInFlight[task->_savePath];
    {
        std::lock_guard lock(_resSaveLock);
        ++_pendingSaveFiles;
        _resSaveList.push_back(std::move(task));
    }
    _saveWake.notify_one();
}

void ResDownloader::UpdateSaveRes() {
    for (;;) {
        std::shared_ptr<ResDownloadTask> task;
        {
            std::unique_lock lock(_resSaveLock);
            _saveWake.wait(lock, [this] { return _stopSaving || !_resSaveList.empty(); });
            if (_stopSaving) return;
            task = std::move(_resSaveList.front());
            _resSaveList.pop_front();
        }
        task->_result = false;
        task->_saveError.clear();
        if (task->_data) {
            try {
                MakeFolderOf(task->_savePath);
                _options.writeFile(task->_savePath, *task->_data);
                task->_result = true;
            } catch (const std::exception& e) {
                // Full storage, no permission, a folder in the way: the task fails, the
                // thread goes on. The main thread logs it.
                task->_saveError = e.what();
            }
            task->_data.reset();
        }
        {
            std::lock_guard lock(_resSaveLock);
            --_pendingSaveFiles;
        }
        std::lock_guard lock(_resFinishLock);
        _resFinishList.push_back(std::move(task));
    }
}

void ResDownloader::Update() {
    std::shared_ptr<ResDownloadTask> task;
    {
        std::unique_lock lock(_resFinishLock, std::try_to_lock);
        if (!lock.owns_lock() || _resFinishList.empty()) return;
        task = std::move(_resFinishList.front());
        _resFinishList.pop_front();
    }
    auto inFlight = _savesInFlight.find(task->_savePath);
    bool superseded = inFlight != _savesInFlight.end() && --inFlight->second > 0;
    if (inFlight != _savesInFlight.end() && inFlight->second <= 0) _savesInFlight.erase(inFlight);

    bool success = false;
    if (!task->_result) {
        engine::Debug::LogError("ResDownloader: cannot save " + task->_bundleName + " (" + task->_filePath +
                                "): " + task->_saveError);
        // The old file stands whole, so its row may stand again, unless a later write of the
        // same file is on its way.
        if (task->_replacedRow && !superseded)
            AssetPathCache::GetInstance().RestoreRow(task->_bundleName, *task->_replacedRow);
    } else if (superseded) {
        // A later download of the same file is on its way to the disk; it records itself.
        engine::Debug::LogWarning("ResDownloader: " + task->_bundleName + " (" + task->_filePath +
                                  ") was replaced again before it was recorded");
    } else {
        std::string why = "no resource database is open, or it refused the row";
        try {
            success = AssetPathCache::GetInstance().UpdateDBCache(task->_bundleName, task->_filePath,
                                                                  std::to_string(task->_crc32), 1);
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!success)
            engine::Debug::LogWarning("ResDownloader: " + task->_bundleName + " (" + task->_filePath +
                                      ") is in place but cannot be recorded: " + why);
    }
    Report(task, success);
}

}  // namespace GameClient
