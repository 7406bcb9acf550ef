#include "native/tolvane/aoi_space.h"

#include <algorithm>
#include <climits>

namespace tolvane::aoi {

namespace {
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint64_t ZoneKey(int64_t zx, int64_t zy) { return (static_cast<uint64_t>(zx) << 32) | static_cast<uint64_t>(zy); }
int64_t KeyX(uint64_t key) { return static_cast<int64_t>(key >> 32); }
int64_t KeyY(uint64_t key) { return static_cast<int64_t>(key & 0xFFFFFFFFu); }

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
    _zones.clear();
    _freeZones.clear();
    _zoneSlots.Clear();
    _wide.clear();
    for (Slot w = 0; w < _watchers.size(); ++w) {
        if (!_watchers[w].id) continue;
        _watchers[w].indexed = false;
        _watchers[w].wide = false;
        MarkWatcherDirty(w);
    }
    for (Slot o = 0; o < _objects.size(); ++o)
        if (_objects[o].id && !_objects[o].removed) PlaceObject(o);
    return InitResult::Ok;
}

void Space::Clear() {
    _objects.clear();
    _freeObjects.clear();
    _objectSlots.Clear();
    _watchers.clear();
    _freeWatchers.clear();
    _watcherSlots.Clear();
    _zones.clear();
    _freeZones.clear();
    _zoneSlots.Clear();
    _wide.clear();
    _dirtyObjects.clear();
    _dirtyWatchers.clear();
}

bool Space::Sees(const Watcher& w, int x, int y, int type) {
    if (!((w.mask >> type) & 1u)) return false;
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

// A zone that holds nothing is dropped, so a large map costs only where things are; its lists
// keep their room for the next zone made in its slot.
void Space::DropZoneIfEmpty(Slot z) {
    Zone& zone = _zones[z];
    if (!zone.objects.empty() || !zone.watchers.empty()) return;
    _zoneSlots.Erase(zone.key);
    zone.key = kNoZone;
    _freeZones.push_back(z);
}

void Space::PlaceObject(Slot o) {
    Object& obj = _objects[o];
    obj.zoneKey = ZoneOf(obj.x, obj.y);
    obj.zone = ZoneFor(obj.zoneKey);
    auto& list = _zones[obj.zone].objects;
    obj.inZone = static_cast<Slot>(list.size());
    list.push_back({o, obj.x, obj.y, obj.type, obj.id, obj.userData});
}

void Space::UnplaceObject(Slot o) {
    const Object& obj = _objects[o];
    auto& list = _zones[obj.zone].objects;
    list[obj.inZone] = list.back();
    _objects[list[obj.inZone].object].inZone = obj.inZone;
    list.pop_back();
    DropZoneIfEmpty(obj.zone);
    _objects[o].zoneKey = kNoZone;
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
        for (int64_t zy = r.y0; zy <= r.y1; ++zy) _zones[ZoneFor(ZoneKey(zx, zy))].watchers.push_back(w);
}

void Space::UnindexWatcher(Slot w) {
    Watcher& v = _watchers[w];
    if (!v.indexed) return;
    v.indexed = false;
    if (v.wide) {
        SwapRemove(_wide, w);
        return;
    }
    const Range& r = v.zones;
    for (int64_t zx = r.x0; zx <= r.x1; ++zx)
        for (int64_t zy = r.y0; zy <= r.y1; ++zy) {
            const Slot* z = _zoneSlots.Find(ZoneKey(zx, zy));
            if (!z) continue;
            const Slot zone = *z;
            SwapRemove(_zones[zone].watchers, w);
            DropZoneIfEmpty(zone);
        }
}

// Visits the objects filed in the range's zones (removed ones are filed nowhere). When the
// range holds more zones than are live, walking the live ones is cheaper: the work is bounded
// by what is on the map either way.
template <class F>
void Space::ForEachObjectIn(const Range& r, F&& f) const {
    if (r.Count() <= static_cast<int64_t>(_zoneSlots.size())) {
        for (int64_t zx = r.x0; zx <= r.x1; ++zx)
            for (int64_t zy = r.y0; zy <= r.y1; ++zy) {
                const Slot* z = _zoneSlots.Find(ZoneKey(zx, zy));
                if (!z) continue;
                for (const Filed& e : _zones[*z].objects) f(e);
            }
        return;
    }
    for (const Zone& zone : _zones) {
        if (zone.key == kNoZone) continue;
        const int64_t zx = KeyX(zone.key), zy = KeyY(zone.key);
        if (zx < r.x0 || zx > r.x1 || zy < r.y0 || zy > r.y1) continue;
        for (const Filed& e : zone.objects) f(e);
    }
}

void Space::MarkObjectDirty(Slot o) {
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
    Object& obj = _objects[o];
    obj.id = id;
    obj.x = x;
    obj.y = y;
    obj.type = type;
    obj.userData = userData;
    _objectSlots.Set(id, o);
    PlaceObject(o);
    MarkObjectDirty(o);
    return id;
}

bool Space::MoveObject(int id, int x, int y) {
    const Slot* found = FindObject(id);
    if (!found || _objects[*found].removed) return false;
    const Slot o = *found;
    Object& obj = _objects[o];
    if (ZoneOf(x, y) != obj.zoneKey) {
        UnplaceObject(o);
        obj.x = x;
        obj.y = y;
        PlaceObject(o);
    } else {
        obj.x = x;
        obj.y = y;
        Filed& filed = _zones[obj.zone].objects[obj.inZone];
        filed.x = x;
        filed.y = y;
    }
    MarkObjectDirty(o);
    return true;
}

bool Space::RemoveObject(int id) {
    const Slot* found = FindObject(id);
    if (!found || _objects[*found].removed) return false;
    const Slot o = *found;
    UnplaceObject(o);
    _objects[o].removed = true;  // kept until Collect has told its watchers
    MarkObjectDirty(o);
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

// Brings one changed watcher up to date against the current positions of everything.
void Space::RefreshWatcher(Slot w, std::vector<AoiEvent>& out) {
    Watcher& v = _watchers[w];
    if (v.removed) {
        for (const Seen& s : v.seen) out.push_back({false, v.id, s.id, s.type, s.userData});
        v.seen.clear();
        UnindexWatcher(w);
        return;
    }
    const Range r = RangeOf(v);
    const bool wide = r.Count() > kMaxIndexedZones;
    if (!v.indexed || v.wide != wide || (!wide && !(v.zones == r))) {
        UnindexWatcher(w);
        IndexWatcher(w);
    }
    // What it saw goes into a small table of its own, which stays in the cache however many
    // objects the map holds; each object sits in one zone, so the walk meets it once.
    _seenBefore.Fill(v.seen);
    _visible.clear();
    ForEachObjectIn(r, [&](const Filed& e) {
        if (!Sees(v, e.x, e.y, e.type)) return;
        if (!_seenBefore.Take(e.object)) out.push_back({true, v.id, e.id, e.type, e.userData});
        _visible.push_back({e.object, e.id, e.type, e.userData});
    });
    for (size_t i = 0; i < v.seen.size(); ++i)
        if (!_seenBefore.Taken(i)) out.push_back({false, v.id, v.seen[i].id, v.seen[i].type, v.seen[i].userData});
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
    if (!obj.removed && obj.zoneKey != then) addZone(obj.zoneKey);
    _candidates.insert(_candidates.end(), _wide.begin(), _wide.end());
    for (Slot w : _candidates) {
        Watcher& v = _watchers[w];
        if (v.round == _round) continue;
        auto it = std::find_if(v.seen.begin(), v.seen.end(), [&](const Seen& s) { return s.object == o; });
        const bool was = it != v.seen.end();
        const bool now = !obj.removed && Sees(v, obj);
        if (was == now) continue;
        if (now) {
            v.seen.push_back({o, obj.id, obj.type, obj.userData});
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
    v.removed = false;
    v.seen.clear();
    _freeWatchers.push_back(w);
}

void Space::Collect(std::vector<AoiEvent>& out) {
    const size_t first = out.size();
    ++_round;
    // When every watcher moved, each has seen everything afresh and the objects need no pass
    // of their own (the common frame of a busy map).
    const bool everyWatcher = _dirtyWatchers.size() == _watcherSlots.size();
    // Neighbours walk mostly the same zones: taken in the order of their zones, one walk finds
    // in the cache what the one before it read.
    if (_dirtyWatchers.size() >= kSortedRefreshMin) {
        _order.clear();
        for (Slot w : _dirtyWatchers) _order.push_back({ZoneOf(_watchers[w].x, _watchers[w].y), w});
        std::sort(_order.begin(), _order.end());
        for (size_t i = 0; i < _order.size(); ++i) _dirtyWatchers[i] = _order[i].second;
    }
    for (Slot w : _dirtyWatchers) {
        Watcher& v = _watchers[w];
        v.dirty = false;
        v.round = _round;
        RefreshWatcher(w, out);
        if (v.removed) FreeWatcher(w);
    }
    _dirtyWatchers.clear();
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
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const AoiEvent& a, const AoiEvent& b) {
        if (a.enter != b.enter) return !a.enter;
        if (a.watcher != b.watcher) return a.watcher < b.watcher;
        return a.object < b.object;
    });
}

bool Space::VisibleNow(int watcher, std::vector<ObjectInfo>& out) const {
    const Slot* found = FindWatcher(watcher);
    if (!found || _watchers[*found].removed) return false;
    const Watcher& w = _watchers[*found];
    const size_t first = out.size();
    ForEachObjectIn(RangeOf(w), [&](const Filed& e) {
        if (Sees(w, e.x, e.y, e.type)) out.push_back({e.id, e.x, e.y, e.type, e.userData});
    });
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const ObjectInfo& a, const ObjectInfo& b) { return a.id < b.id; });
    return true;
}

}  // namespace tolvane::aoi
