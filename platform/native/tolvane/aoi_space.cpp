/*
 * Keeps objects and rectangular watchers on a map cut into zones, and reports which watcher starts
 * or stops seeing which object. Adds, moves and removals change positions at once but only mark
 * the ids as dirty; Collect later turns the marks into events, first for changed watchers, then
 * for changed objects. Sight is recorded twice, in a watcher's seen list and in an object's seenBy
 * list, and both sides must change together. VisibleNow answers from current positions and leaves
 * that record alone.
 */
#include "native/tolvane/aoi_space.h"

#include <algorithm>
#include <climits>

namespace tolvane::aoi {

namespace {
// Rounds toward minus infinity where plain division rounds toward zero: -3 / 2 gives -1, and this
// gives -2.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Both zone numbers must lie in 0 to 2^32 - 1, since a negative zy would overwrite the zx half.
// ZoneOf and RangeOf clamp to the map before dividing, which keeps them so.
uint64_t ZoneKey(int64_t zx, int64_t zy) { return (static_cast<uint64_t>(zx) << 32) | static_cast<uint64_t>(zy); }
int64_t KeyX(uint64_t key) { return static_cast<int64_t>(key >> 32); }
int64_t KeyY(uint64_t key) { return static_cast<int64_t>(key & 0xFFFFFFFFu); }

// Fills the gap with the last item, so the order of the list is not kept. An absent item changes
// nothing.
template <class T>
void SwapRemove(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}
}  // namespace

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
    _wide.clear();
    // The zone lists are already emptied, so the flags are reset directly rather than through
    // UnindexWatcher. The seen lists stay, which lets the next Collect compare against them.
    for (auto& [id, w] : _watchers) {
        w.indexed = false;
        w.wide = false;
        MarkDirty(w);
    }
    for (auto& [id, o] : _objects)
        if (!o.removed) PlaceObject(o);
    return InitResult::Ok;
}

// Drops the sight records without any leave events. The id counters and the geometry stay, so ids
// handed out before are not given out again.
void Space::Clear() {
    _objects.clear();
    _watchers.clear();
    _zones.clear();
    _wide.clear();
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

// Files a copy of position and type beside the pointer, so a zone walk can test sight without
// reading the object. home and slot let UnplaceObject find the entry without a search.
void Space::PlaceObject(Object& o) {
    o.zone = ZoneOf(o.x, o.y);
    Zone& z = _zones[o.zone];
    o.home = &z;
    o.slot = z.objects.size();
    z.objects.push_back({&o, o.x, o.y, o.type});
}

void Space::UnplaceObject(Object& o) {
    auto& list = o.home->objects;
    // The last entry moves into the gap, so the object it belongs to must learn its new slot. When
    // o is itself the last entry, this writes it onto itself and the pop removes it.
    list[o.slot] = list.back();
    list[o.slot].object->slot = o.slot;
    list.pop_back();
    // A zone with watchers stays even without objects, because their index entries live in it.
    if (list.empty() && o.home->watchers.empty()) _zones.erase(o.zone);
    o.home = nullptr;
}

void Space::IndexWatcher(Watcher& w) {
    const Range r = RangeOf(w);
    w.indexed = true;
    // A watcher over too many zones goes into one shared list instead of every zone's.
    // RefreshObject then tests it against each changed object that is not removed.
    w.wide = r.Count() > kMaxIndexedZones;
    if (w.wide) {
        _wide.push_back(&w);
        return;
    }
    w.zones = r;
    for (int64_t zx = r.x0; zx <= r.x1; ++zx)
        for (int64_t zy = r.y0; zy <= r.y1; ++zy) _zones[ZoneKey(zx, zy)].watchers.push_back(&w);
}

void Space::UnindexWatcher(Watcher& w) {
    if (!w.indexed) return;
    w.indexed = false;
    if (w.wide) {
        SwapRemove(_wide, &w);
        return;
    }
    // The stored range is the one the watcher was indexed under; its position may have changed
    // since, and a fresh range would leave stale pointers behind.
    const Range& r = w.zones;
    for (int64_t zx = r.x0; zx <= r.x1; ++zx)
        for (int64_t zy = r.y0; zy <= r.y1; ++zy) {
            auto it = _zones.find(ZoneKey(zx, zy));
            if (it == _zones.end()) continue;
            SwapRemove(it->second.watchers, &w);
            if (it->second.objects.empty() && it->second.watchers.empty()) _zones.erase(it);
        }
}

// Visits the objects filed in the range's zones (removed ones are filed nowhere). When the range holds more zones than exist,
// walking the existing ones is cheaper: the work is bounded by what is on the map either way.
template <class F>
void Space::ForEachObjectIn(const Range& r, F&& f) const {
    if (r.Count() <= static_cast<int64_t>(_zones.size())) {
        for (int64_t zx = r.x0; zx <= r.x1; ++zx)
            for (int64_t zy = r.y0; zy <= r.y1; ++zy) {
                auto it = _zones.find(ZoneKey(zx, zy));
                if (it == _zones.end()) continue;
                for (const Filed& e : it->second.objects) f(e);
            }
        return;
    }
    for (const auto& [key, zone] : _zones) {
        const int64_t zx = KeyX(key), zy = KeyY(key);
        if (zx < r.x0 || zx > r.x1 || zy < r.y0 || zy > r.y1) continue;
        for (const Filed& e : zone.objects) f(e);
    }
}

void Space::MarkDirty(Object& o) {
    if (o.dirty) return;
    o.dirty = true;
    _dirtyObjects.push_back(o.id);
}

void Space::MarkDirty(Watcher& w) {
    if (w.dirty) return;
    w.dirty = true;
    _dirtyWatchers.push_back(w.id);
}

int Space::AddObject(int x, int y, int type, int userData) {
    // Removed objects still count toward the limit until Collect erases them.
    if (!Ready() || type < 0 || type > 31 || _objects.size() >= kMaxObjects || _nextObjectId > INT_MAX) return 0;
    const int id = static_cast<int>(_nextObjectId++);
    Object& o = _objects.try_emplace(id).first->second;
    o.id = id;
    o.x = x;
    o.y = y;
    o.type = type;
    o.userData = userData;
    PlaceObject(o);
    MarkDirty(o);
    return id;
}

bool Space::MoveObject(int id, int x, int y) {
    auto it = _objects.find(id);
    if (it == _objects.end() || it->second.removed) return false;
    Object& o = it->second;
    const uint64_t zone = ZoneOf(x, y);
    if (zone != o.zone) {
        UnplaceObject(o);
        o.x = x;
        o.y = y;
        PlaceObject(o);
    } else {
        o.x = x;
        o.y = y;
        // The filed copy must follow the object, as the zone walks read positions from it.
        o.home->objects[o.slot].x = x;
        o.home->objects[o.slot].y = y;
    }
    MarkDirty(o);
    return true;
}

bool Space::RemoveObject(int id) {
    auto it = _objects.find(id);
    if (it == _objects.end() || it->second.removed) return false;
    Object& o = it->second;
    // Out of its zone, the object vanishes from VisibleNow at once, while seenBy still names the
    // watchers that are owed a leave event.
    UnplaceObject(o);
    o.removed = true;  // kept until Collect has told its watchers
    MarkDirty(o);
    return true;
}

int Space::AddWatcher(int x, int y, int w, int h, uint32_t mask) {
    if (!Ready() || w < 0 || h < 0 || _watchers.size() >= kMaxWatchers || _nextWatcherId > INT_MAX) return 0;
    const int id = static_cast<int>(_nextWatcherId++);
    Watcher& v = _watchers.try_emplace(id).first->second;
    v.id = id;
    v.x = x;
    v.y = y;
    v.w = w;
    v.h = h;
    v.mask = mask;
    MarkDirty(v);  // indexed by the next Collect
    return id;
}

bool Space::MoveWatcher(int id, int x, int y) {
    auto it = _watchers.find(id);
    if (it == _watchers.end() || it->second.removed) return false;
    it->second.x = x;
    it->second.y = y;
    MarkDirty(it->second);
    return true;
}

bool Space::RemoveWatcher(int id) {
    auto it = _watchers.find(id);
    if (it == _watchers.end() || it->second.removed) return false;
    it->second.removed = true;
    MarkDirty(it->second);
    return true;
}

// Brings one changed watcher up to date against the current positions of everything.
void Space::RefreshWatcher(Watcher& w, std::vector<AoiEvent>& out) {
    if (w.removed) {
        // The pointers in seen are still good here: Collect erases objects only after all changed
        // watchers are done, and RefreshObject first takes a removed object off the remaining seen
        // lists.
        for (Object* o : w.seen) {
            out.push_back({false, w.id, o->id, o->type, o->userData});
            SwapRemove(o->seenBy, &w);
        }
        w.seen.clear();
        UnindexWatcher(w);
        return;
    }
    const Range r = RangeOf(w);
    const bool wide = r.Count() > kMaxIndexedZones;
    if (!w.indexed || w.wide != wide || (!wide && !(w.zones == r))) {
        UnindexWatcher(w);
        IndexWatcher(w);
    }
    // Two stamps tell the objects it saw from those it sees still; each object sits in one
    // zone, so the walk meets it once.
    const uint64_t before = ++_stamp, still = ++_stamp;
    for (Object* o : w.seen) o->mark = before;
    _scratchObjects.clear();
    ForEachObjectIn(r, [&](const Filed& e) {
        if (!Sees(w, e.x, e.y, e.type)) return;
        Object& o = *e.object;
        // With before = 7 and still = 8, an object marked 7 was seen already and becomes 8, and
        // one with an older mark is new and enters. Those left at 7 after the walk have gone out
        // of sight and leave.
        if (o.mark != before) {
            o.seenBy.push_back(&w);
            out.push_back({true, w.id, o.id, o.type, o.userData});
        }
        o.mark = still;
        _scratchObjects.push_back(&o);
    });
    for (Object* o : w.seen) {
        if (o->mark != before) continue;
        SwapRemove(o->seenBy, &w);
        out.push_back({false, w.id, o->id, o->type, o->userData});
    }
    w.seen.swap(_scratchObjects);
}

// Brings the watchers that saw or may now see one changed object up to date with it. Watchers
// refreshed this round already know it.
void Space::RefreshObject(Object& o, std::vector<AoiEvent>& out) {
    // Works on a copy, because the loop changes seenBy. A watcher can be listed twice, from seenBy
    // and from the zone; its second turn finds before equal to now and adds no event.
    _scratchWatchers.assign(o.seenBy.begin(), o.seenBy.end());
    if (!o.removed) {
        _scratchWatchers.insert(_scratchWatchers.end(), o.home->watchers.begin(), o.home->watchers.end());
        _scratchWatchers.insert(_scratchWatchers.end(), _wide.begin(), _wide.end());
    }
    for (Watcher* w : _scratchWatchers) {
        if (w->round == _round) continue;
        const bool before = std::find(o.seenBy.begin(), o.seenBy.end(), w) != o.seenBy.end();
        const bool now = !o.removed && Sees(*w, o);
        if (before == now) continue;
        if (now) {
            o.seenBy.push_back(w);
            w->seen.push_back(&o);
        } else {
            SwapRemove(o.seenBy, w);
            SwapRemove(w->seen, &o);
        }
        out.push_back({now, w->id, o.id, o.type, o.userData});
    }
}

// Watchers go first so that new and moved ones are indexed before RefreshObject reads the zone
// lists. Stamping them with the round makes the object pass skip them, so a pair whose two sides
// both moved yields at most one event. Only the end state counts: an object that left and came
// back between two calls causes none.
void Space::Collect(std::vector<AoiEvent>& out) {
    const size_t first = out.size();
    ++_round;
    for (int id : _dirtyWatchers) {
        auto it = _watchers.find(id);
        if (it == _watchers.end()) continue;
        Watcher& w = it->second;
        w.dirty = false;
        w.round = _round;
        RefreshWatcher(w, out);
        if (w.removed) _watchers.erase(it);
    }
    _dirtyWatchers.clear();
    for (int id : _dirtyObjects) {
        auto it = _objects.find(id);
        if (it == _objects.end()) continue;
        Object& o = it->second;
        o.dirty = false;
        RefreshObject(o, out);
        if (o.removed) _objects.erase(it);
    }
    _dirtyObjects.clear();
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const AoiEvent& a, const AoiEvent& b) {
        if (a.enter != b.enter) return !a.enter;
        if (a.watcher != b.watcher) return a.watcher < b.watcher;
        return a.object < b.object;
    });
}

bool Space::VisibleNow(int watcher, std::vector<ObjectInfo>& out) const {
    auto it = _watchers.find(watcher);
    if (it == _watchers.end() || it->second.removed) return false;
    const Watcher& w = it->second;
    const size_t first = out.size();
    // Takes the range from the watcher's current position, so it works even before Collect has
    // indexed the watcher, and it consumes no pending event.
    ForEachObjectIn(RangeOf(w), [&](const Filed& e) {
        if (Sees(w, e.x, e.y, e.type)) out.push_back({e.object->id, e.x, e.y, e.type, e.object->userData});
    });
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const ObjectInfo& a, const ObjectInfo& b) { return a.id < b.id; });
    return true;
}

}  // namespace tolvane::aoi
