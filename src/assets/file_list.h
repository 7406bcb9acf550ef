// The file-list format: UTF-8 text (a byte-order mark is honoured), one entry per line, lines
// ending at "\n", "\r\n" or "\r". Empty lines are skipped; a line is split at every '|' with
// nothing trimmed, and only lines of exactly five fields are entries:
//   bundle name | relative path | size | checksum | priority
// The packaged "filelist.db" and the downloaded "filelist_{0}.db" are bzip2 streams of it.
#pragma once

#include <array>
#include <string_view>

namespace GameClient {

struct FileListLine {
    bool empty = false;    // an empty line: skipped, and not counted by the comparison
    bool isEntry = false;  // exactly five fields
    // The five fields of an entry; they point into the text given to the reader.
    std::string_view bundleName, relativePath, size, checksum, priority;
};

// Reads a file list line by line, so a caller can spread a long list over frames.
class FileListReader {
public:
    explicit FileListReader(std::string_view text);
    // The next line; false at the end of the text.
    bool Next(FileListLine& line);

private:
    std::string_view _text;
    size_t _pos = 0;
};

}  // namespace GameClient
