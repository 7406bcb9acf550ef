#include "platform/native/tolvane/aoi_object_grid.h"

#include <numeric>

namespace tolvane::aoi {

namespace {
// A table of zone beginnings may take this many zones per object (plus a floor for small maps):
// beyond it, building the table would cost more than sorting the few entries.
constexpr uint64_t kDenseZonesPerObject = 4;
constexpr uint64_t kDenseZonesFloor = 4096;
}  // namespace

void ObjectGrid::SetGeometry(int64_t mapW, int64_t mapH, int64_t zoneW, int64_t zoneH) {
    _mapW = mapW;
    _mapH = mapH;
    _zoneW = zoneW;
    _zoneH = zoneH;
    _cols = (mapW + zoneW - 1) / zoneW;
    _rows = (mapH + zoneH - 1) / zoneH;
    Clear();
}

void ObjectGrid::Clear() {
    _entries.clear();
    _zoneOf.clear();
    _unsorted.clear();
    _begin.clear();
    _dense = false;  // no table: an empty grid answers every walk with nothing
}

void ObjectGrid::Finish() {
    const uint64_t zones = static_cast<uint64_t>(_cols) * static_cast<uint64_t>(_rows);
    const size_t n = _unsorted.size();
    _entries.resize(n);
    _dense = zones <= kDenseZonesFloor + kDenseZonesPerObject * n;
    if (_dense) {
        // Counting sort: count per zone, turn counts into beginnings, place.
        _begin.assign(static_cast<size_t>(zones) + 1, 0);
        for (uint64_t z : _zoneOf) ++_begin[z + 1];
        std::partial_sum(_begin.begin(), _begin.end(), _begin.begin());
        for (size_t i = 0; i < n; ++i) _entries[_begin[_zoneOf[i]]++] = _unsorted[i];
        // Placing moved each beginning to the next zone's: shift them back.
        for (size_t z = static_cast<size_t>(zones); z > 0; --z) _begin[z] = _begin[z - 1];
        _begin[0] = 0;
        return;
    }
    _begin.clear();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return _zoneOf[a] < _zoneOf[b]; });
    std::vector<uint64_t> sorted(n);
    for (size_t i = 0; i < n; ++i) {
        _entries[i] = _unsorted[order[i]];
        sorted[i] = _zoneOf[order[i]];
    }
    _zoneOf.swap(sorted);
}

}  // namespace tolvane::aoi
