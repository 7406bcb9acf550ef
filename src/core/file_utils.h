// Plain file operations of the shell and the scripts: path joining, reads of packaged files
// (which on the phone lie inside the application package and are read through the engine's
// web request), and reads and writes of local files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GameClient {

using Bytes = std::vector<uint8_t>;

class FileUtils {
public:
    // The platform's join, then every backslash becomes a slash: an empty part gives the
    // other; a second part beginning with "/" stands alone; a first part ending in "/" is
    // joined without another.
    static std::string CombinePath(const std::string& path1, const std::string& path2);

    // A packaged file, read at once through the engine's web request. None (with an error
    // log) when it is missing or unreadable.
    static std::optional<Bytes> GetFileData(const std::string& path);
    // The same read as a per-frame task (started through AppInterface) that hands the body to
    // the callback, none when the read failed. The callback comes on a later frame, never
    // inside this call, though a packaged read is done at once.
    static void GetFileDataAsync(const std::string& path, std::function<void(std::optional<Bytes>)> callback);

    // The whole local file, or none when it does not exist. Other errors raise.
    static std::optional<Bytes> GetFileRawData(const std::string& path);
    static std::optional<std::string> GetStringFromFile(const std::string& filePath);
    // Writes the text as the whole file, UTF-8 without a byte-order mark, atomically.
    static void WriteStringToFile(const std::string& filePath, const std::string& content);
};

}  // namespace GameClient
