// The resource update manager: decides what to download and drives the downloads. Four steps,
// each started by a call and finished by flags that the caller polls once per frame:
//   1. the version: "android/version" under the server's "version_url";
//   2. the file list of that version: "android/filelist_{0}.db" under "res_url", bzip2;
//   3. the comparison of the list with the installed checksums, one task per bundle that
//      differs (spread over frames: the frame is given up after every 101 counted lines);
//   4. download passes: the tasks of a priority and above go to the workers, highest first,
//      one per frame.
// It keeps the progress figures of the current pass and the summary ResUpdate. Main thread.
//
// The server addresses must be http or https and end in '/'; a missing or bad one ends the
// step unsuccessfully with an error log. The version, the list and its decompression are
// bounded (launch_request_limits.h).
//
// A bundle is current when its installed checksum is the listed number (compared as numbers,
// so "0123" is 123) and, when it was downloaded, its file is still at the listed path. Every
// listed path is checked (download_path.h); a bad line is refused with a warning, as is a line
// whose path another line claims or that lies inside (or above) another line's file; a later
// line for a bundle name already listed is dropped. A list with refused lines does not store
// the version (RefusedLineCount). Sizes and sums are 64-bit; a size that does not parse counts
// 0, and a checksum that does not parse makes a task with a warning, so whether anything is
// left to download is decided by counting tasks (GetDownloadCountByPriority), never by adding
// up sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "platform/engine/task.h"
#include "startup/res_download_task.h"
#include "startup/res_downloader.h"
#include "startup/res_update.h"

namespace GameClient {

class ResDownloadMgr : public Singleton<ResDownloadMgr> {
public:
    using Singleton::GetInstance;
    // Shutdown: the hand-over stops, the workers end and the save thread is joined.
    ~ResDownloadMgr();

    using FileFinishDelegate = std::function<void(const std::string& bundlePath, bool isSuccess)>;

    int MaxRetryCount = 3;           // attempts for the version file and for the file list
    int _getFileListRetryCount = 0;  // failed file-list attempts so far (scripts may set it)

    // True once the manager exists in the current instance set (asking GetInstance would
    // make it).
    static bool IsCreated();

    void SetCurVersion(int version) { _resUpdateInfo.Version = version; }
    void StartGetVersion();
    void StartGetFileList();
    void StartCompareFileList();
    // A new pass over the tasks of `priority` and above that are not downloading; it replaces
    // the list of a pass still running, whose handed-over tasks finish uncounted.
    void StartDownload(int priority);
    void SetCoroutineNum(int num) { _resDownloader->SetCoroutineNum(num); }

    // Raises a bundle's priority when it is still to download; takes effect at the next pass.
    void AddPriority(const std::string& bundleName, int amount);
    // AddPriority for each bundle of the last comparison whose name starts with the prefix
    // and that is still to download: first for each of its dependencies, then for itself.
    // Nothing before the first comparison has ended.
    void AddPriorityByPath(const std::string& prefix, int amount);
    bool NeedDownload(const std::string& bundleName) const { return _taskMap.count(bundleName) != 0; }
    int64_t GetTotalDownloadLength() const;
    // Listed bytes, and tasks, still to download at `priority` and above.
    int64_t GetDownloadLengthByPriority(int priority) const;
    int GetDownloadCountByPriority(int priority) const;
    void SetFileFinishCallback(FileFinishDelegate callback) { _fileFinishCallback = std::move(callback); }
    // The bundle names still to download, in name order.
    std::vector<std::string> GetDownloadList() const;

    ResDownloader& GetResDownloader() { return *_resDownloader; }
    int NewVersion() const { return _newVersion; }
    bool IsGetVersionFinish() const { return _isGetVersionFinish; }
    bool IsGetVersionSuccess() const { return _isGetVersionSuccess; }
    bool IsGetFileListFinish() const { return _isGetFileListFinish; }
    bool IsGetFileListSuccess() const { return _isGetFileListSuccess; }
    bool IsCompareFileListFinish() const { return _isCompareFileListFinish; }
    bool IsCompareFileListSuccess() const { return _isCompareFileListSuccess; }
    bool HasNewFileNeedDownload() const { return _hasNewFileNeedDownload; }
    // Lines of the last comparison's list that were refused (a bad name or path, a path that
    // another line claims or that lies inside another listed file). Such a list is not the
    // server's whole version here, so the version is not stored on it.
    int RefusedLineCount() const { return _refusedLineCount; }
    ResUpdate ResUpdateInfo() const { return _resUpdateInfo; }
    // The current pass: bytes received (every try counted, so it may pass the total), listed
    // sizes of its finished tasks and of all its tasks, and those tasks counted.
    int64_t DataCurLength() const { return _dataCurLength; }
    int64_t DownloadCurLength() const { return _downloadCurLength; }
    int64_t DownloadTotalLength() const { return _downloadTotalLength; }
    int DownloadCurNum() const { return _downloadCurNum; }
    int DownloadTotalNum() const { return _downloadTotalNum; }

    // Stops the hand-over and the workers and joins the save thread (the delegate's end).
    void Shutdown();

    // "{0}?n={1}": the address and the milliseconds in the shortest text that reads back as
    // the same number, never in exponent form (the number only defeats caches).
    static std::string VersionRequestUrl(const std::string& address, double milliseconds);
    // The folder address of a server setting ("version_url", "res_url"): http or https, ending
    // in '/', else none with an error log naming the setting.
    static std::optional<std::string> ServerFolder(const char* key);

private:
    friend class Singleton<ResDownloadMgr>;
    ResDownloadMgr();
    void Setup();

    engine::Task GetVersionAttempt();
    engine::Task GetFileListAttempt();
    engine::Task CompareFileList();
    // Puts a finished comparison's tasks in place of the last ones and raises its flags.
    void KeepComparison(std::map<std::string, std::shared_ptr<ResDownloadTask>> tasks, int refused);
    engine::Task HandOver();
    void OnDownloadData(int64_t length, int tag);
    void OnDownloadFinish(const std::shared_ptr<ResDownloadTask>& task, bool success);

    std::unique_ptr<ResDownloader> _resDownloader;
    int _newVersion = 0;
    bool _isGetVersionFinish = false, _isGetVersionSuccess = false;
    int _getVersionRetryCount = 0;
    // Shared with a comparison that reads it, so starting the step again cannot pull the
    // bytes from under it.
    std::shared_ptr<const std::vector<uint8_t>> _fileListData;
    bool _isGetFileListFinish = false, _isGetFileListSuccess = false;
    std::vector<std::shared_ptr<ResDownloadTask>> _taskList;  // the pass's, ascending priority
    std::map<std::string, std::shared_ptr<ResDownloadTask>> _taskMap;
    std::optional<std::vector<std::string>> _taskKeys;
    bool _isCompareFileListFinish = false, _isCompareFileListSuccess = false, _hasNewFileNeedDownload = false;
    int _refusedLineCount = 0;
    ResUpdate _resUpdateInfo;
    int64_t _dataCurLength = 0;
    int64_t _downloadCurLength = 0;
    int64_t _downloadTotalLength = 0;
    int _downloadCurNum = 0;
    int _downloadTotalNum = 0;
    int _downloadTag = 0;
    FileFinishDelegate _fileFinishCallback;
    engine::TaskHandle _handOver;
};

}  // namespace GameClient
