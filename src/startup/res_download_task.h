// One bundle file to download. The update manager's comparison makes it, a download worker
// fetches and checks it, the save thread writes it and the main thread records it.
//
// A task is touched by one thread at a time: the worker gives it up when it queues it for the
// save thread, and the main thread takes it back only from the finished queue. The save
// thread touches `_data`, `_result` and `_saveError` only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/res_info_row.h"

namespace GameClient {

class ResDownloadTask {
public:
    std::string _bundleName;  // the key of the task (file list field 1)
    // Relative to the writable data folder and to the server's resource folder (field 2),
    // checked and normalised by the comparison.
    std::string _filePath;
    std::string _url;             // the file on the resource server, its path percent-encoded
    uint64_t _crc32 = 0;          // expected download checksum (field 4; 0 when it does not parse)
    int64_t _fileSize = 0;        // listed size in bytes (field 3; 0 when it does not parse)
    int _priority = 0;            // higher first (field 5)
    bool _isDownloading = false;  // handed to the workers and not yet finished
    int _tag = 0;                 // the download pass that last listed the task
    // The received and verified file, from the checksum match until it is written.
    std::optional<std::vector<uint8_t>> _data;
    bool _result = false;  // set by the save thread: the file is in place
    // Where the file goes (the writable data folder + `_filePath`), set by the worker.
    std::string _savePath;
    std::string _saveError;  // why the save thread could not write it
    // The bundle's row as it was before the write (main thread), put back if the write fails.
    std::optional<ResInfoRow> _replacedRow;
};

}  // namespace GameClient
