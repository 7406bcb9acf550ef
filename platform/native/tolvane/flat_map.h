// A hash map of small keys to small values in one array: open addressing with linear probing,
// so a look-up reads one or two cache lines where a node-based map chases pointers. For the
// hot paths of the area of interest and the profiler, which look up on every change or event.
//
// One key value, kEmpty, marks a free slot and can never be stored. The table doubles before it
// is half full, so probes stay short; removal shifts the following entries back instead of
// leaving tombstones, so a table that sees many adds and removes never slows down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace tolvane {

// The default spreading of keys: Fibonacci hashing, for keys with no order worth keeping
// (addresses, say).
struct SpreadHash {
    template <class K>
    uint64_t operator()(K key) const {
        uint64_t bits;
        if constexpr (std::is_pointer_v<K>)
            bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        else
            bits = static_cast<uint64_t>(key);
        return (bits * 0x9E3779B97F4A7C15ull) >> 32;
    }
};

// Keys used as they are: ids handed out in sequence then sit side by side, so walking them in
// order walks the table in order, and a run of live ids never collides.
struct SequenceHash {
    template <class K>
    uint64_t operator()(K key) const {
        return static_cast<uint64_t>(key);
    }
};

// `Hash` maps a key to any 64-bit number; its low bits pick the home slot.
template <class K, class V, K kEmpty, class Hash = SpreadHash>
class FlatMap {
public:
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    // The value of `key`, or null. Valid until the next insertion or removal.
    V* Find(K key) {
        if (_size == 0) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & _mask) {
            if (_slots[i].key == key) return &_slots[i].value;
            if (_slots[i].key == kEmpty) return nullptr;
        }
    }
    const V* Find(K key) const { return const_cast<FlatMap*>(this)->Find(key); }

    // Adds `key` with `value`, or replaces the value it has.
    void Set(K key, V value) {
        if ((_size + 1) * 2 > _slots.size()) Grow();
        size_t i = Home(key);
        while (_slots[i].key != kEmpty && _slots[i].key != key) i = (i + 1) & _mask;
        if (_slots[i].key == kEmpty) ++_size;
        _slots[i] = {key, std::move(value)};
    }

    // False when the key is not there.
    bool Erase(K key) {
        if (_size == 0) return false;
        size_t i = Home(key);
        while (_slots[i].key != key) {
            if (_slots[i].key == kEmpty) return false;
            i = (i + 1) & _mask;
        }
        // Pull back every later entry of the run that would no longer be found past the hole.
        for (size_t j = (i + 1) & _mask; _slots[j].key != kEmpty; j = (j + 1) & _mask) {
            const size_t home = Home(_slots[j].key);
            if (((j - home) & _mask) >= ((j - i) & _mask)) {
                _slots[i] = std::move(_slots[j]);
                i = j;
            }
        }
        _slots[i] = Slot{};
        --_size;
        return true;
    }

    void Clear() {
        _slots.clear();
        _mask = 0;
        _size = 0;
    }

    // Calls f(key, value&) for every entry, in no particular order. The map must not change
    // meanwhile.
    template <class F>
    void ForEach(F&& f) {
        for (Slot& s : _slots)
            if (s.key != kEmpty) f(s.key, s.value);
    }

private:
    struct Slot {
        K key = kEmpty;
        V value{};
    };

    size_t Home(K key) const { return static_cast<size_t>(Hash{}(key)) & _mask; }

    void Grow() {
        std::vector<Slot> old = std::move(_slots);
        _slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        _mask = _slots.size() - 1;
        _size = 0;
        for (Slot& s : old)
            if (s.key != kEmpty) Set(s.key, std::move(s.value));
    }

    std::vector<Slot> _slots;
    size_t _mask = 0;
    size_t _size = 0;
};

}  // namespace tolvane
