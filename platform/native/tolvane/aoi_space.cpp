#include "platform/native/tolvane/aoi_space.h"

#include "platform/native/tolvane/radix_sort.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace tolvane::aoi {

namespace {
// Rounds toward minus infinity where plain division rounds toward zero: -3 / 2 gives -1, and this
// gives -2.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint64_t ZoneKey(int64_t zx, int64_t zy) { return (static_cast<uint64_t>(zx) << 32) | static_cast<uint64_t>(zy); }

template <class T>
void SwapRemove(std::vector<T>& v, T item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

// Fewer changed watchers than this are refreshed as they come: sorting them would cost more
// than it saves.
constexpr size_t kSortedRefreshMin = 64;
// Fewer events than this are sorted by comparison, which is quicker for a handful.
constexpr size_t kRadixSortMin = 512;
constexpr size_t kPrefetchBytes = 1024;                   // of a watcher's list
constexpr size_t kAheadWatcher = 4, kAheadSeen = 2;       // how far ahead of the walks
constexpr size_t kPrefetchFromBytes = size_t{512} << 10;  // of filed objects

// A free slot of `pool` (growing it when none is free).
template <class T>
uint32_t TakeSlot(std::vector<T>& pool, std::vector<uint32_t>& free) {
    if (!free.empty()) {
        const uint32_t slot = free.back();
        free.pop_back();
        return slot;
    }
    pool.emplace_back();
    return static_cast<uint32_t>(pool.size() - 1);
}
}  // namespace

void Space::SeenTable::Fill(const std::vector<Seen>& seen) {
    size_t capacity = 16;
    while (capacity < seen.size() * 2) capacity *= 2;
    if (_entries.size() < capacity) _entries.resize(capacity);
    _mask = capacity - 1;
    ++_stamp;  // every entry of an older stamp reads as free: nothing to clear
    _taken.assign(seen.size(), 0);
    for (size_t i = 0; i < seen.size(); ++i) {
        size_t at = Home(seen[i].object);
        while (_entries[at].stamp == _stamp) at = (at + 1) & _mask;
        _entries[at] = {_stamp, seen[i].object, static_cast<uint32_t>(i)};
    }
}

bool Space::SeenTable::Take(Slot object) {
    for (size_t at = Home(object); _entries[at].stamp == _stamp; at = (at + 1) & _mask)
        if (_entries[at].object == object) {
            _taken[_entries[at].index] = 1;
            return true;
        }
    return false;
}

InitResult Space::Init(int mapW, int mapH, int zoneW, int zoneH) {
    if (zoneW <= 0 || zoneH <= 0) return InitResult::BadZone;
    if (mapW <= 0 || mapH <= 0 || mapW > kMaxMapSide || mapH > kMaxMapSide) return InitResult::BadMap;
    _mapW = mapW;
    _mapH = mapH;
    _zoneW = zoneW;
    _zoneH = zoneH;
    // New zones: sort everything again. Watchers re-index at the next Collect, which finds them
    // seeing what they saw, so no event comes of it.
    _grid.SetGeometry(mapW, mapH, zoneW, zoneH);
    _gridInvalid = true;
    _zones.clear();
    _freeZones.clear();
    _zoneSlots.Clear();
    _wide.clear();
    _indexBehind.clear();
    for (Slot w = 0; w < _watchers.size(); ++w) {
        _watchers[w].indexBehind = false;
        if (!_watchers[w].id) continue;
        _watchers[w].indexed = false;
        _watchers[w].wide = false;
        MarkWatcherDirty(w);
    }
    return InitResult::Ok;
}

void Space::Clear() {
    _objects.clear();
    _freeObjects.clear();
    _objectSlots.Clear();
    _watchers.clear();
    _freeWatchers.clear();
    _watcherSlots.Clear();
    _grid.Clear();
    _gridInvalid = false;
    _moved.clear();
    _movedFlags.clear();
    _zones.clear();
    _freeZones.clear();
    _zoneSlots.Clear();
    _wide.clear();
    _indexBehind.clear();
    _dirtyObjects.clear();
    _dirtyWatchers.clear();
}

bool Space::Sees(const Watcher& w, int x, int y, int type) {
    if (!((w.mask >> type) & 1u)) return false;
    // The watcher stands at the centre of its w by h rectangle, edges included. Doubling the
    // distance avoids halving an odd size: at x 10 with width 5, an object at 12 gives 4 <= 5 and
    // is seen, while one at 13 gives 6 and is not.
    const int64_t dx = 2 * (int64_t{x} - w.x), dy = 2 * (int64_t{y} - w.y);
    return (dx < 0 ? -dx : dx) <= w.w && (dy < 0 ? -dy : dy) <= w.h;
}

uint64_t Space::ZoneOf(int64_t x, int64_t y) const {
    const int64_t cx = std::clamp<int64_t>(x, 0, _mapW - 1), cy = std::clamp<int64_t>(y, 0, _mapH - 1);
    return ZoneKey(cx / _zoneW, cy / _zoneH);
}

// The zones holding every point the watcher sees. Clamping is monotonic, so an object outside
// the map, filed in an edge zone, is still inside the range of any watcher that sees it.
Space::Range Space::RangeOf(const Watcher& w) const {
    // The + 1 rounds the lower bound up to the first whole coordinate that Sees accepts. For x 10
    // and width 5, the bounds are 16 / 2 = 8 and 25 / 2 = 12.
    const int64_t minX = FloorDiv(2 * int64_t{w.x} - w.w + 1, 2), maxX = FloorDiv(2 * int64_t{w.x} + w.w, 2);
    const int64_t minY = FloorDiv(2 * int64_t{w.y} - w.h + 1, 2), maxY = FloorDiv(2 * int64_t{w.y} + w.h, 2);
    Range r;
    r.x0 = std::clamp<int64_t>(minX, 0, _mapW - 1) / _zoneW;
    r.x1 = std::clamp<int64_t>(maxX, 0, _mapW - 1) / _zoneW;
    r.y0 = std::clamp<int64_t>(minY, 0, _mapH - 1) / _zoneH;
    r.y1 = std::clamp<int64_t>(maxY, 0, _mapH - 1) / _zoneH;
    return r;
}

// The zone of that key, made live when it was not.
Space::Slot Space::ZoneFor(uint64_t key) {
    if (const Slot* z = _zoneSlots.Find(key)) return *z;
    const Slot z = TakeSlot(_zones, _freeZones);
    _zones[z].key = key;
    _zoneSlots.Set(key, z);
    return z;
}

// A zone no watcher covers is dropped, so a large map costs only where watchers are; its list
// keeps its room for the next zone made in its slot.
void Space::DropZoneIfEmpty(Slot z) {
    Zone& zone = _zones[z];
    if (!zone.watchers.empty()) return;
    _zoneSlots.Erase(zone.key);
    zone.key = kNoZone;
    _freeZones.push_back(z);
}

void Space::IndexWatcher(Slot w) {
    Watcher& v = _watchers[w];
    const Range r = RangeOf(v);
    v.indexed = true;
    v.wide = r.Count() > kMaxIndexedZones;
    if (v.wide) {
        _wide.push_back(w);
        return;
    }
    v.zones = r;
    for (int64_t zx = r.x0; zx <= r.x1; ++zx)
        for (int64_t zy = r.y0; zy <= r.y1; ++zy) File(w, zx, zy);
}

void Space::File(Slot w, int64_t zx, int64_t zy) { _zones[ZoneFor(ZoneKey(zx, zy))].watchers.push_back(w); }

void Space::Unfile(Slot w, int64_t zx, int64_t zy) {
    const Slot* z = _zoneSlots.Find(ZoneKey(zx, zy));
    if (!z) return;
    const Slot zone = *z;
    SwapRemove(_zones[zone].watchers, w);
    DropZoneIfEmpty(zone);
}

// Moves an indexed watcher to the zones of `r`: only those it left and those it entered change,
// which for a step is a row or a column.
void Space::MoveIndex(Slot w, const Range& r) {
    Watcher& v = _watchers[w];
    const Range old = v.zones;
    auto inside = [](const Range& a, int64_t zx, int64_t zy) {
        return zx >= a.x0 && zx <= a.x1 && zy >= a.y0 && zy <= a.y1;
    };
    for (int64_t zx = old.x0; zx <= old.x1; ++zx)
        for (int64_t zy = old.y0; zy <= old.y1; ++zy)
            if (!inside(r, zx, zy)) Unfile(w, zx, zy);
    for (int64_t zx = r.x0; zx <= r.x1; ++zx)
        for (int64_t zy = r.y0; zy <= r.y1; ++zy)
            if (!inside(old, zx, zy)) File(w, zx, zy);
    v.zones = r;
}

void Space::UnindexWatcher(Slot w) {
    Watcher& v = _watchers[w];
    if (!v.indexed) return;
    v.indexed = false;
    if (v.wide) {
        SwapRemove(_wide, w);
        return;
    }
    const Range r = v.zones;
    for (int64_t zx = r.x0; zx <= r.x1; ++zx)
        for (int64_t zy = r.y0; zy <= r.y1; ++zy) Unfile(w, zx, zy);
}

// A walk over a grid built before some objects changed skips their entries and tests those
// objects one by one. That costs each walk the number of changed objects; once the walks to come
// would spend more on them than a rebuild costs, the grid is rebuilt instead.
void Space::PrepareGrid(size_t walks) {
    if (!_gridInvalid && walks * _moved.size() <= _objectSlots.size()) return;
    _gridInvalid = false;
    if (_moved.size() * 8 >= _movedFlags.size())
        std::fill(_movedFlags.begin(), _movedFlags.end(), 0);  // most moved: one sweep
    else
        for (Slot o : _moved) _movedFlags[o] = 0;
    _moved.clear();
    _grid.Rebuild(_objectSlots.size(), [&](auto&& add) {
        for (Slot o = 0; o < _objects.size(); ++o) {
            const Object& obj = _objects[o];
            if (obj.id && !obj.removed) add({o, obj.x, obj.y, obj.type, obj.id, obj.userData});
        }
    });
}

// Calls f(slot, id, type, userData) for every object in the range that the watcher sees.
template <class F>
void Space::ForEachSeen(const Watcher& v, const Range& r, F&& f) const {
    // The test of Sees on copies, which the compiler keeps in registers through the walk.
    const int64_t x = v.x, y = v.y, w2 = v.w, h2 = v.h;
    const uint32_t mask = v.mask;
    const bool patched = !_moved.empty();
    const uint8_t* moved = _movedFlags.data();
    _grid.ForEachRunIn(r.x0, r.y0, r.x1, r.y1, [&](const ObjectGrid::Entry* e, const ObjectGrid::Entry* end) {
        for (; e != end; ++e) {
            const int64_t dx = 2 * (e->x - x), dy = 2 * (e->y - y);
            if (!((mask >> e->type) & 1u) || (dx < 0 ? -dx : dx) > w2 || (dy < 0 ? -dy : dy) > h2) continue;
            if (patched && moved[e->object]) continue;  // out of date: tested below
            f(e->object, e->id, e->type, e->userData);
        }
    });
    for (Slot o : _moved) {
        const Object& obj = _objects[o];
        if (obj.id && !obj.removed && Sees(v, obj)) f(o, obj.id, obj.type, obj.userData);
    }
}

void Space::MarkObjectDirty(Slot o) {
    if (!_movedFlags[o]) {
        _movedFlags[o] = 1;
        _moved.push_back(o);
    }
    if (_objects[o].dirty) return;
    _objects[o].dirty = true;
    _dirtyObjects.push_back(o);
}

void Space::MarkWatcherDirty(Slot w) {
    if (_watchers[w].dirty) return;
    _watchers[w].dirty = true;
    _dirtyWatchers.push_back(w);
}

int Space::AddObject(int x, int y, int type, int userData) {
    if (!Ready() || type < 0 || type > 31 || _objectSlots.size() >= kMaxObjects || _nextObjectId > INT_MAX) return 0;
    const int id = static_cast<int>(_nextObjectId++);
    const Slot o = TakeSlot(_objects, _freeObjects);
    if (_movedFlags.size() < _objects.size()) _movedFlags.resize(_objects.size(), 0);
    Object& obj = _objects[o];
    obj.id = id;
    obj.x = x;
    obj.y = y;
    obj.type = type;
    obj.userData = userData;
    _objectSlots.Set(id, o);
    MarkObjectDirty(o);
    return id;
}

bool Space::MoveObject(int id, int x, int y) {
    const Slot* found = FindObject(id);
    if (!found || _objects[*found].removed) return false;
    _objects[*found].x = x;
    _objects[*found].y = y;
    MarkObjectDirty(*found);
    return true;
}

bool Space::RemoveObject(int id) {
    const Slot* found = FindObject(id);
    if (!found || _objects[*found].removed) return false;
    _objects[*found].removed = true;  // kept until Collect has told its watchers
    MarkObjectDirty(*found);
    return true;
}

int Space::AddWatcher(int x, int y, int w, int h, uint32_t mask) {
    if (!Ready() || w < 0 || h < 0 || _watcherSlots.size() >= kMaxWatchers || _nextWatcherId > INT_MAX) return 0;
    const int id = static_cast<int>(_nextWatcherId++);
    const Slot s = TakeSlot(_watchers, _freeWatchers);
    Watcher& v = _watchers[s];
    v.id = id;
    v.x = x;
    v.y = y;
    v.w = w;
    v.h = h;
    v.mask = mask;
    _watcherSlots.Set(id, s);
    MarkWatcherDirty(s);  // indexed by the next Collect
    return id;
}

bool Space::MoveWatcher(int id, int x, int y) {
    const Slot* found = FindWatcher(id);
    if (!found || _watchers[*found].removed) return false;
    _watchers[*found].x = x;
    _watchers[*found].y = y;
    MarkWatcherDirty(*found);
    return true;
}

bool Space::RemoveWatcher(int id) {
    const Slot* found = FindWatcher(id);
    if (!found || _watchers[*found].removed) return false;
    _watchers[*found].removed = true;
    MarkWatcherDirty(*found);
    return true;
}

// Files the watcher in the zones of its range `r` (or among the wide ones).
void Space::UpdateIndex(Slot w, const Range& r) {
    Watcher& v = _watchers[w];
    const bool wide = r.Count() > kMaxIndexedZones;
    if (v.indexed && !v.wide && !wide) {
        if (!(v.zones == r)) MoveIndex(w, r);
    } else if (!v.indexed || v.wide != wide) {
        UnindexWatcher(w);
        IndexWatcher(w);
    }
}

// The zone index is read only by the object pass. A Collect that refreshes every watcher has
// none, so it leaves the watchers filed where they were and the first Collect that needs the
// index files them where they are: no more work than filing them at once, and none at all
// while every watcher keeps moving. A slot is listed once however often its watchers are left
// behind and refiled in between (a later refresh may have filed it already, which costs a
// compare), so the list never outgrows the watchers.
void Space::CatchUpIndex() {
    for (Slot w : _indexBehind) {
        Watcher& v = _watchers[w];
        v.indexBehind = false;
        if (v.id) UpdateIndex(w, RangeOf(v));
    }
    _indexBehind.clear();
}

// Brings one changed watcher, whose zones are `r`, up to date against the current positions of
// everything. With `deferIndex` an indexed watcher is left filed where it was (see CatchUpIndex).
void Space::RefreshWatcher(Slot w, const Range& r, bool deferIndex, std::vector<AoiEvent>& out) {
    Watcher& v = _watchers[w];
    if (v.removed) {
        for (const Seen& s : v.seen) out.push_back(Leave(v, s));
        v.seen.clear();
        UnindexWatcher(w);
        return;
    }
    if (deferIndex && v.indexed) {
        if (!v.indexBehind) _indexBehind.push_back(w);
        v.indexBehind = true;
    } else {
        UpdateIndex(w, r);
    }
    // What it saw goes into a small table of its own, which stays in the cache however many
    // objects the map holds; each object sits in one zone, so the walk meets it once.
    _seenBefore.Fill(v.seen);
    _visible.clear();
    const int id = v.id;
    ForEachSeen(v, r, [&](Slot object, int objectId, int type, int userData) {
        if (!_seenBefore.Take(object)) out.push_back({true, id, objectId, type, userData});
        _visible.push_back({object});
    });
    for (size_t i = 0; i < v.seen.size(); ++i)
        if (!_seenBefore.Taken(i)) out.push_back(Leave(v, v.seen[i]));
    v.seen.swap(_visible);
}

// Brings the watchers that saw or may now see one changed object up to date with it. A watcher
// that saw it at the last Collect is written into the zone where it was then; one that may see
// it now, into its zone now; wide ones see everywhere. Watchers refreshed this round know it.
void Space::RefreshObject(Slot o, std::vector<AoiEvent>& out) {
    const Object& obj = _objects[o];
    _candidates.clear();
    auto addZone = [&](uint64_t key) {
        if (const Slot* z = _zoneSlots.Find(key)) {
            const auto& here = _zones[*z].watchers;
            _candidates.insert(_candidates.end(), here.begin(), here.end());
        }
    };
    const uint64_t then = obj.collected ? ZoneOf(obj.seenX, obj.seenY) : kNoZone;
    if (then != kNoZone) addZone(then);
    const uint64_t now = obj.removed ? kNoZone : ZoneOf(obj.x, obj.y);
    if (now != kNoZone && now != then) addZone(now);
    _candidates.insert(_candidates.end(), _wide.begin(), _wide.end());
    for (Slot w : _candidates) {
        Watcher& v = _watchers[w];
        if (v.round == _round) continue;
        auto it = std::find_if(v.seen.begin(), v.seen.end(), [&](const Seen& s) { return s.object == o; });
        const bool was = it != v.seen.end();
        const bool now = !obj.removed && Sees(v, obj);
        if (was == now) continue;
        if (now) {
            v.seen.push_back({o});
        } else {
            *it = v.seen.back();
            v.seen.pop_back();
        }
        out.push_back({now, v.id, obj.id, obj.type, obj.userData});
    }
}

void Space::FreeObject(Slot o) {
    _objectSlots.Erase(_objects[o].id);
    _objects[o] = Object{};
    _freeObjects.push_back(o);
}

void Space::FreeWatcher(Slot w) {
    Watcher& v = _watchers[w];
    _watcherSlots.Erase(v.id);
    v.id = 0;
    v.removed = false;  // indexBehind stays while the slot is listed
    v.seen.clear();
    _freeWatchers.push_back(w);
}

void Space::Collect(std::vector<AoiEvent>& out) {
    const size_t first = out.size();
    ++_round;
    // When every watcher moved, each has seen everything afresh and the objects need no pass
    // of their own (the common frame of a busy map).
    const bool everyWatcher = _dirtyWatchers.size() == _watcherSlots.size();
    if (!_dirtyWatchers.empty()) PrepareGrid(_dirtyWatchers.size());
    RefreshWatchers(everyWatcher, out);
    if (!everyWatcher && !_dirtyObjects.empty()) CatchUpIndex();
    const size_t objectEvents = out.size();
    for (Slot o : _dirtyObjects) {
        Object& obj = _objects[o];
        obj.dirty = false;
        if (!everyWatcher) RefreshObject(o, out);
        if (obj.removed) {
            FreeObject(o);
            continue;
        }
        obj.seenX = obj.x;
        obj.seenY = obj.y;
        obj.collected = true;
    }
    _dirtyObjects.clear();
    OrderEvents(out, first, objectEvents);
}

void Space::RefreshWatchers(bool deferIndex, std::vector<AoiEvent>& out) {
    // Neighbours walk mostly the same zones: taken in the grid's walk order (down narrow bands
    // of columns), one walk finds in the cache what the ones just before it read.
    if (_dirtyWatchers.size() >= kSortedRefreshMin) {
        _order.clear();
        uint64_t last = 0;
        for (Slot w : _dirtyWatchers) {
            const uint64_t zone = _grid.WalkOrder(_watchers[w].x, _watchers[w].y);
            last = std::max(last, zone);
            _order.push_back({zone, w});
        }
        RadixSort(_order.data(), _order.size(), std::bit_width(last), _orderScratch,
                  [](const std::pair<uint64_t, Slot>& p) { return p.first; });
        for (size_t i = 0; i < _order.size(); ++i) _dirtyWatchers[i] = _order[i].second;
    }
    // On a map too big for the cache, the next watchers and what they saw lie elsewhere in
    // memory: ask for them while this one walks. (The zones they walk are mostly in the cache
    // already, by the order above; asking for those cost more than it saved.) Each watcher's
    // range is worked out once, a step ahead.
    const bool prefetch = _grid.Size() * sizeof(ObjectGrid::Entry) >= kPrefetchFromBytes;
    _runs.clear();
    const size_t n = _dirtyWatchers.size();
    Range r = n ? RangeOf(_watchers[_dirtyWatchers[0]]) : Range{};
    for (size_t i = 0; i < n; ++i) {
        if (prefetch && i + kAheadWatcher < n) __builtin_prefetch(&_watchers[_dirtyWatchers[i + kAheadWatcher]]);
        if (prefetch && i + kAheadSeen < n) Prefetch(_watchers[_dirtyWatchers[i + kAheadSeen]]);
        const Range next = i + 1 < n ? RangeOf(_watchers[_dirtyWatchers[i + 1]]) : Range{};
        const Slot w = _dirtyWatchers[i];
        Watcher& v = _watchers[w];
        v.dirty = false;
        v.round = _round;
        const size_t begin = out.size();
        const int id = v.id;
        RefreshWatcher(w, r, deferIndex, out);
        if (out.size() > begin) _runs.push_back({id, begin, out.size()});
        if (v.removed) FreeWatcher(w);
        r = next;
    }
    _dirtyWatchers.clear();
}

void Space::Prefetch(const Watcher& next) const {
    const char* seen = reinterpret_cast<const char*>(next.seen.data());
    const size_t bytes = next.seen.size() * sizeof(Seen);
    for (size_t at = 0; at < bytes && at < kPrefetchBytes; at += 64) __builtin_prefetch(seen + at);
}

namespace {
bool LeaveFirstByObject(const AoiEvent& a, const AoiEvent& b) {
    if (a.enter != b.enter) return !a.enter;
    return a.object < b.object;
}
bool InOrder(const AoiEvent& a, const AoiEvent& b) {
    if (a.enter != b.enter) return !a.enter;
    if (a.watcher != b.watcher) return a.watcher < b.watcher;
    return a.object < b.object;
}
}  // namespace

// Every leave, then every enter; within each, by watcher id, then object id. The watchers'
// refreshes gave each watcher's events together (a run): the runs are put in the order of their
// watchers and each sorted by itself, and the object pass's events, which belong to other
// watchers, are sorted apart; then both are merged. So a busy frame's ordering costs in step with
// its events.
void Space::OrderEvents(std::vector<AoiEvent>& out, size_t first, size_t objectEvents) {
    for (const Run& run : _runs) std::sort(out.begin() + run.begin, out.begin() + run.end, LeaveFirstByObject);
    if (_runs.size() >= kRadixSortMin) {
        int last = 0;
        for (const Run& run : _runs) last = std::max(last, run.watcher);
        RadixSort(_runs.data(), _runs.size(), std::bit_width(static_cast<unsigned>(last)), _runScratch,
                  [](const Run& r) { return static_cast<uint64_t>(r.watcher); });
    } else {
        std::sort(_runs.begin(), _runs.end(), [](const Run& a, const Run& b) { return a.watcher < b.watcher; });
    }
    SortEvents(out, objectEvents);

    // The merge, leaves and then enters. A watcher's events are all in its run or all in the
    // object pass's, never in both.
    const size_t total = out.size() - first;
    _sortedEvents.clear();
    _sortedEvents.reserve(total);
    for (bool enter : {false, true}) {
        size_t j = objectEvents;
        while (j < out.size() && out[j].enter != enter) ++j;
        for (const Run& run : _runs) {
            size_t i = run.begin;
            while (i < run.end && out[i].enter != enter) ++i;
            if (i == run.end || (enter == false && out[i].enter)) continue;
            while (j < out.size() && out[j].enter == enter && out[j].watcher < run.watcher)
                _sortedEvents.push_back(out[j++]);
            for (; i < run.end && out[i].enter == enter; ++i) _sortedEvents.push_back(out[i]);
        }
        for (; j < out.size() && out[j].enter == enter; ++j) _sortedEvents.push_back(out[j]);
    }
    std::copy(_sortedEvents.begin(), _sortedEvents.end(), out.begin() + static_cast<std::ptrdiff_t>(first));
}

// The events from `first` on, in the order above, by comparison for a handful and else by a
// radix sort on that order packed into one number.
void Space::SortEvents(std::vector<AoiEvent>& out, size_t first) {
    const auto begin = out.begin() + static_cast<std::ptrdiff_t>(first);
    const size_t n = out.size() - first;
    if (n < kRadixSortMin) {
        std::sort(begin, out.end(), InOrder);
        return;
    }
    // Ids are positive ints: the packed key is (enter, watcher, object) in as few bits as the
    // largest ids need.
    uint64_t maxWatcher = 0, maxObject = 0;
    for (auto it = begin; it != out.end(); ++it) {
        maxWatcher = std::max<uint64_t>(maxWatcher, static_cast<uint64_t>(it->watcher));
        maxObject = std::max<uint64_t>(maxObject, static_cast<uint64_t>(it->object));
    }
    const int objectBits = std::bit_width(maxObject), watcherBits = std::bit_width(maxWatcher);
    RadixSort(&*begin, n, objectBits + watcherBits + 1, _scratchEvents, [&](const AoiEvent& e) {
        return (uint64_t{e.enter} << (objectBits + watcherBits)) | (static_cast<uint64_t>(e.watcher) << objectBits) |
               static_cast<uint64_t>(e.object);
    });
}

bool Space::VisibleNow(int watcher, std::vector<ObjectInfo>& out) {
    const Slot* found = FindWatcher(watcher);
    if (!found || _watchers[*found].removed) return false;
    PrepareGrid(1);
    const Watcher& w = _watchers[*found];
    const size_t first = out.size();
    ForEachSeen(w, RangeOf(w), [&](Slot object, int id, int type, int userData) {
        out.push_back({id, _objects[object].x, _objects[object].y, type, userData});
    });
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const ObjectInfo& a, const ObjectInfo& b) { return a.id < b.id; });
    return true;
}

}  // namespace tolvane::aoi
