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
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace GameClient {

class ImageCacheIndex {
public:
    struct Entry {
        std::string key;
        std::string head;
        std::string time;
        uint64_t bytes = 0;
    };

    // Reads the record file at `recordPath`; a missing file is an empty index. False, with
    // `error` set, when the file cannot be read (the index is then empty) or the rewrite of an
    // untidy file fails (the index stands).
    bool Load(const std::string& recordPath, std::string& error);
    // Forgets everything; later changes are not written anywhere until the next Load.
    void Clear();

    const Entry* Find(std::string_view key) const;
    // Records a copy saved for entry.key (replacing what the key had) as the most recently used.
    // False, with `error` set, when the line cannot be written; the entry stands in memory.
    bool Put(Entry entry, std::string& error);
    // Drops the key's entry, if any. The same errors as Put.
    bool Remove(std::string_view key, std::string& error);
    // Makes the key the most recently used. Kept in memory until the file is next rewritten.
    void Touch(std::string_view key);

    // Entries from the least recently used on.
    const std::list<Entry>& byUse() const { return _byUse; }
    size_t size() const { return _byUse.size(); }
    uint64_t totalBytes() const { return _totalBytes; }
    // Lines in the record file, for the rewrite rule.
    size_t lines() const { return _lines; }

    // Whether a text can stand as the head or time of a line and be read back as it was.
    static bool Recordable(std::string_view head, std::string_view time);

private:
    bool Append(const std::string& line, std::string& error);
    // Rewrites the file from the entries when the journal has grown past them.
    bool CompactIfLong(std::string& error);
    bool Rewrite(std::string& error);
    void Insert(Entry entry);
    void Erase(std::string_view key);

    std::string _path;  // empty: nothing is written
    std::list<Entry> _byUse;
    std::unordered_map<std::string, std::list<Entry>::iterator> _byKey;
    uint64_t _totalBytes = 0;
    size_t _lines = 0;
};

}  // namespace GameClient
