// A least-significant-digit radix sort by an unsigned key of a known width: its cost grows with
// the number of items (one counting pass and one placing pass per 8 bits of key), where a
// comparison sort's grows faster. Stable. For the area of interest's large batches.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tolvane {

// Sorts items[0, n) by key(item), which must be below 2^keyBits. `scratch` is working room,
// kept by the caller so that sorting every frame allocates nothing once it has grown.
template <class T, class Key>
void RadixSort(T* items, size_t n, int keyBits, std::vector<T>& scratch, Key&& key) {
    constexpr int kDigitBits = 8;
    constexpr size_t kBuckets = size_t{1} << kDigitBits;
    if (scratch.size() < n) scratch.resize(n);
    T* from = items;
    T* to = scratch.data();
    for (int shift = 0; shift < keyBits; shift += kDigitBits) {
        std::array<size_t, kBuckets + 1> start{};
        for (size_t i = 0; i < n; ++i) ++start[((key(from[i]) >> shift) & (kBuckets - 1)) + 1];
        for (size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
        for (size_t i = 0; i < n; ++i) to[start[(key(from[i]) >> shift) & (kBuckets - 1)]++] = std::move(from[i]);
        std::swap(from, to);
    }
    if (from != items) std::move(from, from + n, items);
}

}  // namespace tolvane
