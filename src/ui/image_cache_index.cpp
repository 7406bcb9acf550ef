#include "ui/image_cache_index.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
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

// The number a key text stands for. A key text is the one decimal form of its number, so two
// keys are the same when their numbers are.
std::optional<uint32_t> KeyCode(std::string_view key) {
    if (!IsImageKeyText(key)) return std::nullopt;
    int32_t value = 0;
    std::from_chars(key.data(), key.data() + key.size(), value);
    return static_cast<uint32_t>(value);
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
    return head.find_first_of("\r\n") == std::string_view::npos &&
           time.find_first_of(",\r\n") == std::string_view::npos;
}

void ImageCacheIndex::Clear() {
    _path.clear();
    _nodes.clear();
    _slots.clear();
    _oldest = _newest = -1;
    _totalBytes = 0;
    _lines = 0;
    _skipped = 0;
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
            case Parsed::Kind::Copy: Insert(std::move(p.entry)); break;
            case Parsed::Kind::Removal: Erase(p.entry.key); break;
            case Parsed::Kind::Damaged:
                clean = false;
                ++_skipped;
                break;
        }
    }
    _path = recordPath;
    // Anything but this version's whole lines is rewritten now, so that appends start clean.
    if (!clean) return Rewrite(error);
    return CompactIfLong(error);
}

size_t ImageCacheIndex::Home(uint32_t code) const {
    // Keys that differ in a few low bits (addresses that differ in their last characters) are
    // spread by a multiplicative hash.
    return static_cast<size_t>(code * 2654435769u) & (_slots.size() - 1);
}

int32_t ImageCacheIndex::FindNode(std::string_view key) const {
    if (_slots.empty()) return -1;
    const std::optional<uint32_t> code = KeyCode(key);
    if (!code) return -1;
    for (size_t i = Home(*code);; i = (i + 1) & (_slots.size() - 1)) {
        const Slot& slot = _slots[i];
        if (slot.node < 0) return -1;
        if (slot.code == *code) return slot.node;  // the node itself is read only once found
    }
}

const ImageCacheIndex::Entry* ImageCacheIndex::Find(std::string_view key) const {
    const int32_t n = FindNode(key);
    return n < 0 ? nullptr : &_nodes[n].entry;
}

bool ImageCacheIndex::Node::SameHead(std::string_view head) const {
    if (head.size() != headSize) return false;
    const size_t inside = std::min(head.size(), kHeadBytes);
    if (std::memcmp(head.data(), headStart, inside) != 0) return false;
    // Only a head longer than the bytes kept here reads the entry's own text, further on.
    return head.size() <= kHeadBytes || std::string_view(entry.head).substr(inside) == head.substr(inside);
}

std::optional<ImageCacheIndex::Copy> ImageCacheIndex::FindCopy(std::string_view key, std::string_view head) const {
    const int32_t n = FindNode(key);
    if (n < 0) return std::nullopt;
    return Copy{_nodes[n].SameHead(head), _nodes[n].stamp};
}

const ImageCacheIndex::Entry* ImageCacheIndex::Oldest(const std::function<bool(const Entry&)>& accept) const {
    for (int32_t n = _oldest; n >= 0; n = _nodes[n].newer)
        if (accept(_nodes[n].entry)) return &_nodes[n].entry;
    return nullptr;
}

std::vector<const ImageCacheIndex::Entry*> ImageCacheIndex::ByUse() const {
    std::vector<const Entry*> out;
    out.reserve(_nodes.size());
    for (int32_t n = _oldest; n >= 0; n = _nodes[n].newer) out.push_back(&_nodes[n].entry);
    return out;
}

void ImageCacheIndex::Link(int32_t n) {
    _nodes[n].older = _newest;
    _nodes[n].newer = -1;
    if (_newest >= 0)
        _nodes[_newest].newer = n;
    else
        _oldest = n;
    _newest = n;
}

void ImageCacheIndex::Unlink(int32_t n) {
    Node& node = _nodes[n];
    if (node.older >= 0)
        _nodes[node.older].newer = node.newer;
    else
        _oldest = node.newer;
    if (node.newer >= 0)
        _nodes[node.newer].older = node.older;
    else
        _newest = node.older;
    node.older = node.newer = -1;
}

void ImageCacheIndex::Rehash(size_t slots) {
    _slots.assign(slots, Slot{});
    for (int32_t n = 0; n < static_cast<int32_t>(_nodes.size()); ++n) Place(n);
}

void ImageCacheIndex::Place(int32_t n) {
    const uint32_t code = _nodes[n].code;
    size_t i = Home(code);
    while (_slots[i].node >= 0) i = (i + 1) & (_slots.size() - 1);
    _slots[i] = {n, code};
}

void ImageCacheIndex::Insert(Entry entry) {
    Erase(entry.key);
    const std::optional<uint32_t> code = KeyCode(entry.key);
    if (!code) return;  // only key texts come here
    // At most half full, so that probes stay short.
    if (2 * (_nodes.size() + 1) > _slots.size()) Rehash(std::max<size_t>(16, 2 * _slots.size()));
    _totalBytes += entry.bytes;
    const auto n = static_cast<int32_t>(_nodes.size());
    Node node;
    node.code = *code;
    node.stamp = ParseImageTime(entry.time);
    node.headSize = static_cast<uint32_t>(entry.head.size());
    std::memcpy(node.headStart, entry.head.data(), std::min(entry.head.size(), Node::kHeadBytes));
    node.entry = std::move(entry);
    _nodes.push_back(std::move(node));
    Place(n);
    Link(n);
}

void ImageCacheIndex::Erase(std::string_view key) {
    const int32_t n = FindNode(key);
    if (n < 0) return;
    const size_t mask = _slots.size() - 1;
    size_t hole = Home(_nodes[n].code);
    while (_slots[hole].node != n) hole = (hole + 1) & mask;
    // Shifts back the entries after the hole that would no longer be found past it.
    for (size_t j = (hole + 1) & mask; _slots[j].node >= 0; j = (j + 1) & mask) {
        const size_t home = Home(_slots[j].code);
        const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (between) continue;
        _slots[hole] = _slots[j];
        hole = j;
    }
    _slots[hole] = Slot{};
    _totalBytes -= _nodes[n].entry.bytes;
    Unlink(n);
    // The last node fills the gap, so the entries stay side by side.
    const auto last = static_cast<int32_t>(_nodes.size() - 1);
    if (n != last) {
        size_t i = Home(_nodes[last].code);
        while (_slots[i].node != last) i = (i + 1) & mask;
        _slots[i].node = n;
        Node& moved = _nodes[last];
        if (moved.older >= 0)
            _nodes[moved.older].newer = n;
        else
            _oldest = n;
        if (moved.newer >= 0)
            _nodes[moved.newer].older = n;
        else
            _newest = n;
        _nodes[n] = std::move(moved);
    }
    _nodes.pop_back();
}

void ImageCacheIndex::Touch(std::string_view key) {
    const int32_t n = FindNode(key);
    if (n < 0) return;
    Unlink(n);
    Link(n);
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
    if (FindNode(key) < 0) return true;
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
    if (_lines <= 2 * _nodes.size() + kSlackLines) return true;
    return Rewrite(error);
}

bool ImageCacheIndex::Rewrite(std::string& error) {
    if (_path.empty()) return true;
    std::string content;
    for (int32_t n = _oldest; n >= 0; n = _nodes[n].newer) content += Line(_nodes[n].entry);
    try {
        FileWriter::WriteAtomic(_path, content);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    _lines = _nodes.size();
    return true;
}

}  // namespace GameClient
