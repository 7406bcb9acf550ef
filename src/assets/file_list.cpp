/*
 * Cuts a text into lines, and lines into fields, without copying: the views point into the
 * caller's text, which must outlive both the reader and the lines it hands out.
 */
#include "assets/file_list.h"

namespace GameClient {

FileListReader::FileListReader(std::string_view text) : _text(text) {
    if (_text.substr(0, 3) == "\xEF\xBB\xBF") _pos = 3;
}

bool FileListReader::Next(FileListLine& line) {
    if (_pos >= _text.size()) return false;
    // For "a\r\nb" the break is found at 1 and reading resumes at 3, so the pair yields no extra
    // empty line.
    size_t end = _text.find_first_of("\r\n", _pos);
    std::string_view l = _text.substr(_pos, end == std::string_view::npos ? std::string_view::npos : end - _pos);
    if (end == std::string_view::npos)
        _pos = _text.size();
    else
        _pos = (_text[end] == '\r' && end + 1 < _text.size() && _text[end + 1] == '\n') ? end + 2 : end + 1;

    line = FileListLine{};
    if (l.empty()) {
        line.empty = true;
        return true;
    }
    std::array<std::string_view, 5> f;
    size_t count = 0, start = 0;
    for (;;) {
        size_t bar = l.find('|', start);
        // Fields past the fifth are counted but not stored, so a six-field line fails the test
        // below.
        if (count < f.size())
            f[count] = l.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        ++count;
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (count == 5) {
        line.isEntry = true;
        line.bundleName = f[0];
        line.relativePath = f[1];
        line.size = f[2];
        line.checksum = f[3];
        line.priority = f[4];
    }
    return true;
}

}  // namespace GameClient
