// Where the area of interest's objects are: every object filed by its zone in one array, so that
// a watcher's walk over a column of zones reads one run of memory.
//
// The grid is rebuilt whole from the objects, in a couple of passes over them, when a walk needs
// it after changes. Filing each moved object into a list of its zone as it moves touches memory
// all over the map at every move; once the map outgrows the processor's caches that costs more
// per object than a rebuild, which reads the objects in order and writes the array in order of
// zones.
//
// Zones are numbered column by column (zx * rows + zy). A grid with few zones for its objects
// keeps a table of where each zone's run begins (a counting sort); one with many more zones than
// objects (a huge map cut fine) sorts its entries by zone number and finds runs by search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvane::aoi {

class ObjectGrid {
public:
    struct Entry {
        uint32_t object;  // the owner's slot of the object
        int x, y, type, id, userData;
    };

    // Zones of zoneW x zoneH on a mapW x mapH map; positions outside it count as in the nearest
    // edge zone. Forgets the entries.
    void SetGeometry(int64_t mapW, int64_t mapH, int64_t zoneW, int64_t zoneH);
    void Clear();

    // Refiles from scratch: `forEachObject(add)` calls add(entry) once per object.
    template <class F>
    void Rebuild(size_t objectCount, F&& forEachObject);

    // Calls f(entry) for every entry in zones x0..x1 by y0..y1 (inclusive), column by column.
    template <class F>
    void ForEachIn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, F&& f) const {
        ForEachRunIn(x0, y0, x1, y1, [&](const Entry* begin, const Entry* end) {
            for (const Entry* e = begin; e != end; ++e) f(*e);
        });
    }
    // The same entries as runs: f(begin, end) for each stretch of them that lies together.
    template <class F>
    void ForEachRunIn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, F&& f) const;

    size_t Size() const { return _entries.size(); }

    // The zone number of a position (clamped to the map).
    uint64_t ZoneNumber(int64_t x, int64_t y) const {
        return static_cast<uint64_t>(Column(x)) * static_cast<uint64_t>(_rows) + Row(y);
    }

    // A number for walking positions in an order that keeps the zones read lately in the cache:
    // bands of kWalkBand columns, taken row by row down each band.
    static constexpr int64_t kWalkBand = 8;
    uint64_t WalkOrder(int64_t x, int64_t y) const {
        const uint64_t zx = Column(x), zy = Row(y);
        return ((zx / kWalkBand) * static_cast<uint64_t>(_rows) + zy) * kWalkBand + zx % kWalkBand;
    }

private:
    // The zone column and row of a position, clamped to the map. Both fit 32 bits (the map's
    // side is below 2^24), whose division is the quicker.
    uint32_t Column(int64_t x) const {
        return static_cast<uint32_t>(std::clamp<int64_t>(x, 0, _mapW - 1)) / static_cast<uint32_t>(_zoneW);
    }
    uint32_t Row(int64_t y) const {
        return static_cast<uint32_t>(std::clamp<int64_t>(y, 0, _mapH - 1)) / static_cast<uint32_t>(_zoneH);
    }
    void Finish();

    int64_t _mapW = 1, _mapH = 1, _zoneW = 1, _zoneH = 1, _cols = 1, _rows = 1;
    std::vector<Entry> _entries;    // by zone number
    std::vector<uint64_t> _zoneOf;  // the zone number of each entry while filing; sorted when sparse
    bool _dense = false;
    std::vector<uint32_t> _begin;  // dense: the first entry of each zone, and one past the last
    std::vector<Entry> _unsorted;
};

template <class F>
void ObjectGrid::Rebuild(size_t objectCount, F&& forEachObject) {
    _unsorted.clear();
    _unsorted.reserve(objectCount);
    _zoneOf.clear();
    _zoneOf.reserve(objectCount);
    forEachObject([&](const Entry& e) {
        _unsorted.push_back(e);
        _zoneOf.push_back(ZoneNumber(e.x, e.y));
    });
    Finish();
}

template <class F>
void ObjectGrid::ForEachRunIn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, F&& f) const {
    if (x1 < x0 || y1 < y0) return;
    const uint64_t rows = static_cast<uint64_t>(_rows);
    const Entry* entries = _entries.data();
    if (_dense) {
        for (int64_t zx = x0; zx <= x1; ++zx) {
            const uint64_t base = static_cast<uint64_t>(zx) * rows;
            f(entries + _begin[base + static_cast<uint64_t>(y0)],
              entries + _begin[base + static_cast<uint64_t>(y1) + 1]);
        }
        return;
    }
    // More columns than entries: one pass over the entries is the shorter walk.
    if (x1 - x0 + 1 > static_cast<int64_t>(_entries.size())) {
        for (size_t i = 0; i < _entries.size(); ++i) {
            const int64_t zx = static_cast<int64_t>(_zoneOf[i] / rows), zy = static_cast<int64_t>(_zoneOf[i] % rows);
            if (zx >= x0 && zx <= x1 && zy >= y0 && zy <= y1) f(entries + i, entries + i + 1);
        }
        return;
    }
    for (int64_t zx = x0; zx <= x1; ++zx) {
        const uint64_t first = static_cast<uint64_t>(zx) * rows + static_cast<uint64_t>(y0);
        const uint64_t last = static_cast<uint64_t>(zx) * rows + static_cast<uint64_t>(y1);
        const auto lo = std::lower_bound(_zoneOf.begin(), _zoneOf.end(), first);
        const auto hi = std::upper_bound(lo, _zoneOf.end(), last);
        f(entries + (lo - _zoneOf.begin()), entries + (hi - _zoneOf.begin()));
    }
}

}  // namespace tolvane::aoi
