// The web image cache's index of its copies: one entry per key, kept in memory in the order of
// use (least recently used first), and the record file it is loaded from once.
//
// The record file is a journal of lines, each ended by a line feed:
//   key,time,bytes,head   a copy of `bytes` bytes was saved as the file `key`, for the address
//                         head (which may hold commas: it runs to the end of the line), fetched
//                         for the time stamp text `time` (empty when the address had none);
//   key,,0,               the copy of key was removed;
//   key,time              a record of an earlier version of the cache, which kept no head: its
//                         copy cannot be told apart from another address's with the same key,
//                         so it counts as no record (the copy is fetched again once).
// A later line of a key replaces what earlier ones said. Lines that are none of these (a line
// cut short by a crash, a damaged one) are skipped.
//
// Changes append one line each. The whole file is rewritten, atomically and in the order of use,
// when it holds many more lines than entries or anything but this version's lines, so that the
// order of use survives the next start and the journal stays small. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GameClient {

class ImageCacheIndex {
public:
    struct Entry {
        std::string head;
        std::string key;
        std::string time;
        uint64_t bytes = 0;
    };
    // What a look-up needs of a key's copy: whether it is the address's, and its time stamp as a
    // number.
    struct Copy {
        bool sameHead = false;
        std::optional<int64_t> time;
    };

    // Reads the record file at `recordPath`; a missing file is an empty index. False, with
    // `error` set, when the file cannot be read (the index is then empty) or the rewrite of an
    // untidy file fails (the index stands).
    bool Load(const std::string& recordPath, std::string& error);
    // Forgets everything; later changes are not written anywhere until the next Load.
    void Clear();

    const Entry* Find(std::string_view key) const;
    // The same for a look-up of an address's head, reading as little memory as a look-up can:
    // none when the key has no entry.
    std::optional<Copy> FindCopy(std::string_view key, std::string_view head) const;
    // Records a copy saved for entry.key (replacing what the key had) as the most recently used.
    // False, with `error` set, when the line cannot be written; the entry stands in memory.
    bool Put(Entry entry, std::string& error);
    // Drops the key's entry, if any. The same errors as Put.
    bool Remove(std::string_view key, std::string& error);
    // Makes the key the most recently used. Kept in memory until the file is next rewritten.
    void Touch(std::string_view key);

    // The first entry, from the least recently used on, that `accept` takes; null when none.
    const Entry* Oldest(const std::function<bool(const Entry&)>& accept) const;
    // Every entry, from the least recently used on.
    std::vector<const Entry*> ByUse() const;
    size_t size() const { return _nodes.size(); }
    uint64_t totalBytes() const { return _totalBytes; }
    // Lines in the record file, for the rewrite rule.
    size_t lines() const { return _lines; }
    // Lines the last Load skipped as no record (damaged, cut short, or an earlier version's).
    size_t skippedLines() const { return _skipped; }

    // Whether a text can stand as the head or time of a line and be read back as it was.
    static bool Recordable(std::string_view head, std::string_view time);

private:
    bool Append(const std::string& line, std::string& error);
    // Rewrites the file from the entries when the journal has grown past them.
    bool CompactIfLong(std::string& error);
    bool Rewrite(std::string& error);
    void Insert(Entry entry);
    void Erase(std::string_view key);

    // An entry and its neighbours in the order of use (indices of _nodes, -1 for none). What a
    // look-up reads lies at the node's start, the head's first bytes included, so that a look-up
    // among many entries reads one place in memory rather than several.
    struct alignas(64) Node {
        static constexpr size_t kHeadBytes = 96;
        uint32_t code = 0;  // the key's number
        uint32_t headSize = 0;
        std::optional<int64_t> stamp;     // the entry's time as a number
        char headStart[kHeadBytes] = {};  // the head's first bytes, the first 40 in the first line
        int32_t older = -1, newer = -1;   // the order of use, which a look-up does not read
        Entry entry;

        bool SameHead(std::string_view head) const;
    };

    int32_t FindNode(std::string_view key) const;
    size_t Home(uint32_t code) const;
    void Link(int32_t n);
    void Unlink(int32_t n);
    void Rehash(size_t slots);
    // Puts node n in the first free slot from its key's home.
    void Place(int32_t n);

    std::string _path;  // empty: nothing is written
    // The entries, side by side, and an open-addressing table of their indices by key: a look-up
    // among many entries touches about as much memory as among few.
    std::vector<Node> _nodes;
    // A slot keeps its node's key number beside the index, so that probes stay in the table.
    struct Slot {
        int32_t node = -1;  // -1: empty
        uint32_t code = 0;
    };
    std::vector<Slot> _slots;
    int32_t _oldest = -1, _newest = -1;
    uint64_t _totalBytes = 0;
    size_t _lines = 0;
    size_t _skipped = 0;
};

}  // namespace GameClient
