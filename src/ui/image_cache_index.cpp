#include "ui/image_cache_index.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "core/file_writer.h"
#include "ui/image_cache_key.h"

namespace GameClient {

namespace {

// The journal may hold this many lines beyond one per entry before it is rewritten.
constexpr size_t kSlackLines = 64;

std::string Line(const ImageCacheIndex::Entry& e) {
    return e.key + "," + e.time + "," + std::to_string(e.bytes) + "," + e.head + "\n";
}

std::optional<uint64_t> ParseBytes(std::string_view text) {
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// One line of the journal, as it reads.
struct Parsed {
    enum class Kind { Damaged, Copy, Removal } kind = Kind::Damaged;
    ImageCacheIndex::Entry entry;
};

Parsed ParseLine(std::string_view line) {
    Parsed p;
    const size_t c1 = line.find(',');
    const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
    const size_t c3 = c2 == std::string_view::npos ? c2 : line.find(',', c2 + 1);
    // An earlier version's "key,time" has no head: it cannot tell its copy apart from that of
    // another address with the same key, so it counts as no record (fetched again once).
    if (c3 == std::string_view::npos) return p;
    std::string_view key = line.substr(0, c1);
    std::optional<uint64_t> bytes = ParseBytes(line.substr(c2 + 1, c3 - c2 - 1));
    if (!IsImageKeyText(key) || !bytes) return p;
    p.entry.key = std::string(key);
    p.entry.time = std::string(line.substr(c1 + 1, c2 - c1 - 1));
    p.entry.bytes = *bytes;
    p.entry.head = std::string(line.substr(c3 + 1));
    p.kind = p.entry.head.empty() ? Parsed::Kind::Removal : Parsed::Kind::Copy;
    return p;
}

}  // namespace

bool ImageCacheIndex::Recordable(std::string_view head, std::string_view time) {
    return head.find_first_of("\r\n") == std::string_view::npos && time.find_first_of(",\r\n") == std::string_view::npos;
}

void ImageCacheIndex::Clear() {
    _path.clear();
    _byUse.clear();
    _byKey.clear();
    _totalBytes = 0;
    _lines = 0;
}

bool ImageCacheIndex::Load(const std::string& recordPath, std::string& error) {
    Clear();
    std::error_code ec;
    if (!std::filesystem::exists(recordPath, ec)) {
        _path = recordPath;
        return true;
    }
    std::string text;
    try {
        std::ifstream in(recordPath, std::ios::binary);
        if (in) text.assign(std::istreambuf_iterator<char>(in), {});
        if (!in || in.bad()) throw std::runtime_error("cannot read");
    } catch (const std::exception&) {
        // The library's own text ("basic_filebuf::underflow") names no file; this one does.
        error = "cannot read " + recordPath;
        return false;
    }
    bool clean = text.empty() || text.back() == '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        ++_lines;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Parsed p = ParseLine(line);
        switch (p.kind) {
        case Parsed::Kind::Copy:
            Insert(std::move(p.entry));
            break;
        case Parsed::Kind::Removal:
            Erase(p.entry.key);
            break;
        case Parsed::Kind::Damaged:
            clean = false;
            break;
        }
    }
    _path = recordPath;
    // Anything but this version's whole lines is rewritten now, so that appends start clean.
    if (!clean) return Rewrite(error);
    return CompactIfLong(error);
}

const ImageCacheIndex::Entry* ImageCacheIndex::Find(std::string_view key) const {
    auto it = _byKey.find(std::string(key));
    return it == _byKey.end() ? nullptr : &*it->second;
}

void ImageCacheIndex::Insert(Entry entry) {
    Erase(entry.key);
    _totalBytes += entry.bytes;
    std::string key = entry.key;
    _byUse.push_back(std::move(entry));
    _byKey[std::move(key)] = std::prev(_byUse.end());
}

void ImageCacheIndex::Erase(std::string_view key) {
    auto it = _byKey.find(std::string(key));
    if (it == _byKey.end()) return;
    _totalBytes -= it->second->bytes;
    _byUse.erase(it->second);
    _byKey.erase(it);
}

void ImageCacheIndex::Touch(std::string_view key) {
    auto it = _byKey.find(std::string(key));
    if (it != _byKey.end()) _byUse.splice(_byUse.end(), _byUse, it->second);
}

bool ImageCacheIndex::Put(Entry entry, std::string& error) {
    if (!IsImageKeyText(entry.key) || entry.head.empty() || !Recordable(entry.head, entry.time)) {
        error = "the copy of " + entry.head + " cannot be recorded";
        return false;
    }
    const std::string line = Line(entry);
    Insert(std::move(entry));
    return Append(line, error) && CompactIfLong(error);
}

bool ImageCacheIndex::Remove(std::string_view key, std::string& error) {
    if (!_byKey.count(std::string(key))) return true;
    Erase(key);
    return Append(std::string(key) + ",,0,\n", error) && CompactIfLong(error);
}

bool ImageCacheIndex::Append(const std::string& line, std::string& error) {
    if (_path.empty()) return true;
    // A line that does not reach the disk whole is a cut line, which the next load skips.
    std::FILE* f = std::fopen(_path.c_str(), "ab");
    bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        error = "cannot append to " + _path;
        return false;
    }
    ++_lines;
    return true;
}

bool ImageCacheIndex::CompactIfLong(std::string& error) {
    if (_lines <= 2 * _byUse.size() + kSlackLines) return true;
    return Rewrite(error);
}

bool ImageCacheIndex::Rewrite(std::string& error) {
    if (_path.empty()) return true;
    std::string content;
    for (const Entry& e : _byUse) content += Line(e);
    try {
        FileWriter::WriteAtomic(_path, content);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    _lines = _byUse.size();
    return true;
}

}  // namespace GameClient
