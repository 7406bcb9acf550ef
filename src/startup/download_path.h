// Which relative paths a downloaded file may be written to. The file list comes from the
// network, so each path must pass the shell's one path check and may not name a file the
// shell itself keeps in the writable folder: the databases and their journals, the log, the
// image cache, or a writer's temporary file (those are swept away at start).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GameClient {

// The normalised path, or none with the reason in *why. Names are compared without regard
// to letter case, since the writable folder may lie on a file system that ignores it.
std::optional<std::string> CheckDownloadPath(std::string_view listedPath, std::string* why);

// The key of a normalised path under that rule: two paths with one key name one file.
std::string DownloadPathKey(std::string_view path);

}  // namespace GameClient
