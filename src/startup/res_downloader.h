// The download engine room under the update manager: three per-frame workers on the main
// thread fetch the tasks handed to them, each file checked by its download checksum on the
// way in and tried up to three times with a 1 second pause after each failed try; verified
// files go to one save thread, which writes them under the writable data folder; the main
// thread then records each written file in the resource database, one per frame, and reports
// every task once through the finish callback.
//
// A file is never recorded as current unless it is whole: before the save thread replaces a
// file, every database row naming the bundle or the path is removed (on the main thread), the
// file is written atomically (temporary file, flush, sync, rename) into folders made only now,
// and only then is the new row written. A process killed anywhere in between leaves either the
// old row and file or no row. Meanwhile the bundle resolves to its old file; a failed write
// leaves that file, and its row is put back.
//
// A try is bounded: it stops at the file's listed size plus a margin, and fails when its bytes
// arrive slower than a floor on average. Each task that ends failed is named in one warning
// with its path and cause.
//
// Memory is bounded by files: a worker whose verified file finds another file with the save
// thread (waiting or being written) keeps it, and fetches nothing more, until the save thread
// is free; a written file's buffer is given back at once. So at most MaxCoroutineNum + 1 files
// are in memory (each worker's, received or held, and the save thread's), besides what the
// web client holds back. A transfer stops at `maxFileBytes`, and its buffer is reserved at
// the listed size up to `maxPresizeBytes` (address space only: pages are taken as bytes
// arrive), so a file is received without regrowth, which would hold it twice for a moment.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/engine/task.h"
#include "platform/web/web_request.h"
#include "startup/res_download_task.h"

namespace GameClient {

class ResDownloader {
public:
    static constexpr int MaxRetryCount = 3;    // tries per task
    static constexpr int MaxCoroutineNum = 3;  // workers started
    static constexpr size_t kReceiveBufferSize = 65536;

    // Every received chunk, of every try: its length and the pass number of its task.
    using ReceiveDataCallback = std::function<void(int64_t length, int tag)>;
    // Every task, once: failed by its worker, or written and recorded (or not) by Update.
    using DownloadFinishCallback = std::function<void(const std::shared_ptr<ResDownloadTask>& task, bool success)>;
    // Replaces a file with the bytes; raises std::exception on failure. Runs on the save thread.
    using WriteFileFunc = std::function<void(const std::string& path, const std::vector<uint8_t>& data)>;

    struct Options {
        // A transfer stops at its listed size plus sizeMarginBytes, or at maxFileBytes when the
        // list gives no size (0) or a larger one.
        uint64_t maxFileBytes = uint64_t{256} << 20;
        uint64_t sizeMarginBytes = uint64_t{64} << 10;
        // Once averageRateGraceSeconds have passed, a try that has received fewer than this
        // many bytes a second on average fails: a server that trickles must not hold a worker.
        uint64_t minAverageBytesPerSecond = 1024;
        long averageRateGraceSeconds = 10;
        size_t maxPresizeBytes = size_t{256} << 20;
        // None: FileWriter::WriteAtomic. Benchmarks set a writer without the sync to measure
        // what it costs; the shell never does.
        WriteFileFunc writeFile;
    };
    // The options a new downloader takes (main thread).
    static void SetDefaultOptions(Options options);
    static const Options& DefaultOptions();

    ResDownloader();
    explicit ResDownloader(Options options);
    ~ResDownloader();  // Shutdown
    ResDownloader(const ResDownloader&) = delete;
    ResDownloader& operator=(const ResDownloader&) = delete;

    // Starts the save thread and the workers (through AppInterface) when they do not run yet.
    void Start();
    // Stops the workers and the save thread and waits for the thread; a file being written
    // is finished first. Tasks not yet reported are dropped. Safe to call more than once.
    void Shutdown();
    // The finish step, once per frame: records at most one file the save thread has finished
    // with and reports it. Never waits for the save thread.
    void Update();

    // How many workers may be busy; 0 at first, so nothing is fetched until it is raised.
    // Lowering it lets tasks in progress finish.
    void SetCoroutineNum(int num) { _maxWorkCoroutineNum = num; }
    void AddDownloadTask(std::shared_ptr<ResDownloadTask> task) { _downloadTaskQueue.push_back(std::move(task)); }
    void SetReceiveDataCallback(ReceiveDataCallback callback) { _receiveCallback = std::move(callback); }
    void SetDownloadFinishCallback(DownloadFinishCallback callback) { _downloadFinishCallback = std::move(callback); }
    // Tasks handed over and not yet taken by a worker.
    int GetTaskNum() const { return static_cast<int>(_downloadTaskQueue.size()); }
    // True when at least as many tasks wait as workers may be busy.
    bool IsFullWork() const { return GetTaskNum() >= _maxWorkCoroutineNum; }
    // The first waiting task, or none.
    std::shared_ptr<ResDownloadTask> PickDownloadTask();
    // Workers busy with a task.
    int GetBusyWorkerNum() const { return _curWorkCoroutineNum; }
    // True from Start until Shutdown: the save thread runs.
    bool IsStarted() const { return _resSaveThread.joinable(); }

private:
    engine::Task Worker();
    // All tries of one task; sets *settled once the task is queued for saving or reported.
    engine::Task Fetch(std::shared_ptr<ResDownloadTask> task, bool* settled);
    void Report(const std::shared_ptr<ResDownloadTask>& task, bool success);
    // Reports a task that ends failed, with one warning naming the bundle, its path and `why`.
    void ReportFailed(const std::shared_ptr<ResDownloadTask>& task, const std::string& why);
    // The web request's bounds for one try of the task.
    engine::web::Limits LimitsFor(const ResDownloadTask& task) const;
    bool SaveQueueHasRoom();
    void QueueForSaving(std::shared_ptr<ResDownloadTask> task);
    void UpdateSaveRes();  // the save thread

    Options _options;
    std::vector<uint8_t> _preAllocBuffer;  // one receive buffer for every transfer
    std::deque<std::shared_ptr<ResDownloadTask>> _downloadTaskQueue;
    int _curWorkCoroutineNum = 0;
    int _maxWorkCoroutineNum = 0;
    std::vector<engine::TaskHandle> _coroutines;
    ReceiveDataCallback _receiveCallback;
    DownloadFinishCallback _downloadFinishCallback;
    // Files queued for the save thread and not yet finished, by path (main thread): a file
    // replaced again before its first write was recorded must not be recorded by the first.
    std::unordered_map<std::string, int> _savesInFlight;

    std::mutex _resSaveLock;  // guards the three below
    std::condition_variable _saveWake;
    std::deque<std::shared_ptr<ResDownloadTask>> _resSaveList;
    int _pendingSaveFiles = 0;  // queued or being written
    bool _stopSaving = false;

    std::mutex _resFinishLock;  // guards _resFinishList; never held with _resSaveLock
    std::deque<std::shared_ptr<ResDownloadTask>> _resFinishList;

    std::thread _resSaveThread;
};

}  // namespace GameClient
