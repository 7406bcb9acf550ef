#include "startup/download_path.h"

#include <array>

#include "core/file_writer.h"
#include "core/resource_path.h"

namespace GameClient {

namespace {
bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

constexpr std::array<std::string_view, 9> kShellFiles = {
    "user.qdb",         "user.qdb-journal", "user.qdb-wal", "user.qdb-shm", "game.qdb",
    "game.qdb-journal", "game.qdb-wal",     "game.qdb-shm", "outlog.txt",
};
constexpr std::string_view kImageCacheFolder = "imagecache";
}  // namespace

std::string DownloadPathKey(std::string_view path) { return ResourcePath::CaseKey(path); }

std::optional<std::string> CheckDownloadPath(std::string_view listedPath, std::string* why) {
    auto path = ResourcePath::Validate(listedPath);
    if (!path) {
        *why = "not a relative path inside the resource folder";
        return std::nullopt;
    }
    std::string lower = DownloadPathKey(*path);
    for (std::string_view name : kShellFiles) {
        if (lower == name) {
            *why = "names a file of the shell";
            return std::nullopt;
        }
    }
    // The added slash limits the test to the folder itself: "imagecache/a.png" is refused,
    // "imagecache2/a.png" is not.
    if (lower == kImageCacheFolder || lower.rfind(std::string(kImageCacheFolder) + "/", 0) == 0) {
        *why = "lies in the image cache";
        return std::nullopt;
    }
    if (EndsWith(lower, FileWriter::kTempSuffix)) {
        *why = "has the suffix of a temporary file";
        return std::nullopt;
    }
    // Keeps its letter case; the lower-case form served only the comparisons.
    return path;
}

}  // namespace GameClient
