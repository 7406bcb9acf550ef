// Makes the file list the shell reads (the packaged "filelist.db", the published
// "filelist_{0}.db"): one line per bundle,
//
//   name|path|size|checksum|priority
//
// size the file's length in bytes, checksum the decimal download checksum of its bytes
// (GameTool::GetCRC32 started from 0xFFFFFFFF), the whole text one bzip2 stream.
//
// The bundles come from a manifest, one per line, "name|path|priority"; blanks around a field
// are dropped, and blank lines and lines starting with '#' are skipped:
//
//   # name             | path within the resource folder | priority
//   ui/ui_initial.ab   | ui/ui_initial.ab                | 10
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Bad input: the text names the line, bundle or file at fault.
class FileListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListedBundle {
    std::string name;      // the key the shell finds the bundle by
    std::string path;      // relative to the resource folder, and to the server's "android/"
    int32_t priority = 0;  // higher is downloaded first
};

// The bundles of a manifest, in its order. Raises FileListError naming the line.
std::vector<ListedBundle> ParseManifest(std::string_view text);

// The list's text, one line per bundle in the given order, each ending in "\n". Every name and
// path must be a relative path in normal form (the shell's rule) without '|', names must not
// repeat, and every file must be a readable regular file under 2 GiB; else FileListError.
std::string MakeFileListText(const std::string& resourceFolder, const std::vector<ListedBundle>& bundles);

// That text as one bzip2 stream: the bytes of the list file.
std::vector<uint8_t> MakeFileList(const std::string& resourceFolder, const std::vector<ListedBundle>& bundles);

}  // namespace tools
