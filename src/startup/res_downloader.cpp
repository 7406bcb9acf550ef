#include "startup/res_downloader.h"

#include <algorithm>
#include <filesystem>

#include "assets/asset_path_cache.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "engine/log.h"
#include "startup/res_download_handler.h"
#include "web/web_request.h"

namespace GameClient {

namespace {
ResDownloader::Options& Defaults() {
    static ResDownloader::Options options;
    return options;
}

void WriteAtomic(const std::string& path, const std::vector<uint8_t>& data) {
    FileWriter::WriteAtomic(path, data.data(), data.size());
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
            std::lock_guard lock(_resSaveLock);
            _stopSaving = false;
        }
        _resSaveThread = std::thread([this] { UpdateSaveRes(); });
    }
    if (_coroutines.empty()) {
        _curWorkCoroutineNum = 0;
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

engine::Task ResDownloader::Worker() {
    for (;;) {
        std::shared_ptr<ResDownloadTask> task;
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
            if (!settled) Report(task, false);
        }
        --_curWorkCoroutineNum;
        co_await engine::WaitForNextFrame();
    }
}

engine::Task ResDownloader::Fetch(std::shared_ptr<ResDownloadTask> task, bool* settled) {
    namespace fs = std::filesystem;
    task->_savePath = AssetConfig::PersistentDataPath() + task->_filePath;
    std::error_code ec;
    fs::path folder = fs::path(task->_savePath).parent_path();
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    std::error_code checked;
    if (!fs::is_directory(folder, checked)) {
        engine::Debug::LogError("ResDownloader: cannot create the folder " + folder.string() + " for " +
                                task->_bundleName + (ec ? ": " + ec.message() : std::string()));
        *settled = true;
        Report(task, false);
        co_return;
    }

    bool success = false;
    for (int i = 0; i < MaxRetryCount && !success; ++i) {
        size_t presize = static_cast<size_t>(
            std::clamp<int64_t>(task->_fileSize, 0, static_cast<int64_t>(_options.maxPresizeBytes)));
        auto handler =
            std::make_shared<ResDownloadHandler>(std::span<uint8_t>(_preAllocBuffer), std::vector<uint8_t>{}, presize,
                                                 task->_tag);
        handler->RegisterReceiveDataCallback([this](int64_t length, int tag) {
            if (_receiveCallback) _receiveCallback(length, tag);
        });
        auto request = engine::web::WebRequest::Get(task->_url);
        engine::web::Limits limits = engine::web::WebRequest::DefaultLimits();
        limits.maxBodyBytes = _options.maxFileBytes;
        request->SetLimits(limits);
        request->SetDownloadHandler(handler);
        request->Send();
        while (!request->isDone()) co_await engine::WaitForNextFrame();

        if (request->result() == engine::web::Result::ConnectionError) {
            engine::Debug::LogWarning(request->error());
        } else if (request->result() == engine::web::Result::Success && handler->GetCrc() == task->_crc32) {
            success = true;
            task->_data = handler->TakeDownloadData();
        }
        // An error page or a damaged or truncated body fails the checksum: no message.
        request.reset();
        handler.reset();
        if (!success) co_await engine::WaitForSeconds(1);
    }
    if (!success) {
        *settled = true;
        Report(task, false);
        co_return;
    }

    while (!SaveQueueHasRoom()) co_await engine::WaitForNextFrame();
    // The row goes before the file is touched: from here until the new row is written, the
    // bundle is not current, whatever happens to the process.
    if (!AssetPathCache::GetInstance().InvalidateEntry(task->_bundleName)) {
        engine::Debug::LogError("ResDownloader: " + task->_bundleName +
                                " is not replaced: its resource record cannot be removed");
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
        engine::Debug::LogError("ResDownloader: cannot save " + task->_bundleName + ": " + task->_saveError);
    } else if (superseded) {
        // A later download of the same file is on its way to the disk; it records itself.
        engine::Debug::LogWarning("ResDownloader: " + task->_bundleName + " was replaced again before it was recorded");
    } else {
        try {
            success = AssetPathCache::GetInstance().UpdateDBCache(task->_bundleName, task->_filePath,
                                                                  std::to_string(task->_crc32), 1);
        } catch (const std::exception& e) {
            engine::Debug::LogError("ResDownloader: cannot record " + task->_bundleName + ": " + e.what());
        }
    }
    Report(task, success);
}

}  // namespace GameClient
