// The area of interest: objects and watchers on a map cut into zones, and the enter and leave
// events between them. Pure bookkeeping with no script in sight; aoi_entries.cpp calls the
// scripts.
//
// Geometry. The map is mapW x mapH units cut into zones of zoneW x zoneH. Objects are filed by
// zone in one array rebuilt when a Collect needs it after moves (aoi_object_grid.h); watchers
// are written into the zones they cover, and only zones that hold a watcher exist, so a large
// map costs nothing. Positions are integers and may lie outside the map: such an object sits in
// the nearest edge zone and is seen where it is.
// A watcher at (x, y) of size (w, h) sees an object of type t at (ox, oy) when bit t of its mask
// is set and |ox - x| <= w / 2 and |oy - y| <= h / 2 (exactly: |2(ox - x)| <= w, no rounding).
//
// Events. Changes (add, move, remove of either kind) are recorded at once and compared at the
// next Collect, which gives for each watcher the objects it began and stopped seeing since the
// previous Collect, whatever happened in between. A removed object leaves every watcher that
// saw it; a removed watcher gets a leave for each object it saw; Clear drops everything with no
// event. Order: every leave, then every enter; within each, by watcher id, then object id.
//
// Ids are positive and never reused, not even after Clear, so a stale id finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/native/tolvane/aoi_object_grid.h"
#include "platform/native/tolvane/flat_map.h"

namespace tolvane::aoi {

inline constexpr int64_t kMaxMapSide = int64_t{1} << 24;
inline constexpr size_t kMaxObjects = size_t{1} << 20;
inline constexpr size_t kMaxWatchers = size_t{1} << 16;
// A watcher covering more zones than this is not written into each zone but checked against
// every moved object, so one huge view over tiny zones costs no memory per zone.
inline constexpr int64_t kMaxIndexedZones = 64;

struct AoiEvent {
    bool enter;
    int watcher;
    int object;
    int type;
    int userData;
};

struct ObjectInfo {
    int id, x, y, type, userData;
};

enum class InitResult { Ok, BadZone, BadMap };

class Space {
public:
    Space() = default;
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    // Sets the geometry. Zones must be at least 1 x 1 and the map at least 1 x 1 and at most
    // kMaxMapSide on a side; a refusal keeps the geometry there was. What exists stays and is
    // seen as before (visibility does not depend on zones).
    InitResult Init(int mapW, int mapH, int zoneW, int zoneH);
    bool Ready() const { return _zoneW > 0; }
    // Drops every object, watcher and pending change. The geometry stays.
    void Clear();

    // 0 when the geometry is not set, the type is not 0 to 31 or the table is full.
    int AddObject(int x, int y, int type, int userData);
    bool MoveObject(int id, int x, int y);
    bool RemoveObject(int id);
    // 0 when the geometry is not set, w or h is negative or the table is full. mask bit t lets
    // the watcher see objects of type t.
    int AddWatcher(int x, int y, int w, int h, uint32_t mask);
    bool MoveWatcher(int id, int x, int y);
    bool RemoveWatcher(int id);

    // The events since the previous Collect, in the order above, appended to `out`.
    void Collect(std::vector<AoiEvent>& out);
    // What the watcher sees at the current positions, by object id; false for an unknown id.
    bool VisibleNow(int watcher, std::vector<ObjectInfo>& out);

    size_t ObjectCount() const { return _objectSlots.size(); }
    size_t WatcherCount() const { return _watcherSlots.size(); }

private:
    // Objects, watchers and zones live in dense arrays and refer to each other by index
    // (slot), so that a walk reads memory in order; ids find their slot through flat maps.
    using Slot = uint32_t;
    static constexpr uint64_t kNoZone = ~uint64_t{0};  // zone keys are below 2^56
    // A zone key is (column << 32 | row). Zones of one column, which a watcher's walk visits
    // one after another, get neighbouring slots; columns are spread apart.
    struct ZoneHash {
        uint64_t operator()(uint64_t key) const { return (key & 0xFFFFFFFFu) + (key >> 32) * 0x9E3779B97F4A7C15ull; }
    };
    struct Range {
        int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool operator==(const Range&) const = default;
        int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };
    // What a watcher sees is kept on the watcher alone, as the objects' slots: an object's
    // watchers are found through the zone it was in at the last Collect. A removed object keeps
    // its slot, and what its events tell, until the Collect that tells its watchers, so a slot
    // in a watcher's list always names the object it saw.
    struct Object {
        int id = 0;  // 0: a free slot
        int x = 0, y = 0, type = 0, userData = 0;
        int seenX = 0, seenY = 0;  // its position at the last Collect that looked at it
        bool collected = false;    // seenX and seenY are set
        bool dirty = false, removed = false;
    };
    struct Seen {
        Slot object;
    };
    struct Watcher {
        int id = 0;  // 0: a free slot
        int x = 0, y = 0, w = 0, h = 0;
        uint32_t mask = 0;
        bool dirty = false, removed = false;
        bool wide = false, indexed = false;
        bool indexBehind = false;  // on _indexBehind: maybe filed by an older position
        Range zones;               // the zones it is written into, when indexed and not wide
        uint64_t round = 0;
        std::vector<Seen> seen;
    };
    // A zone that some watcher covers: who to ask when an object moves in or out of it.
    struct Zone {
        uint64_t key = kNoZone;  // kNoZone: a free slot
        std::vector<Slot> watchers;
    };

    // The objects a watcher saw, by slot, while its walk asks which it sees still.
    class SeenTable {
    public:
        void Fill(const std::vector<Seen>& seen);
        // True when the object was seen, which marks that entry of `seen` as taken.
        bool Take(Slot object);
        bool Taken(size_t index) const { return _taken[index] != 0; }

    private:
        struct Entry {
            uint64_t stamp = 0;
            Slot object = 0;
            uint32_t index = 0;
        };
        size_t Home(Slot object) const { return static_cast<size_t>((object * 0x9E3779B1u) >> 8) & _mask; }
        std::vector<Entry> _entries;
        std::vector<char> _taken;
        size_t _mask = 0;
        uint64_t _stamp = 0;
    };

    // The event of the watcher no longer seeing that object.
    AoiEvent Leave(const Watcher& v, Seen s) const {
        const Object& o = _objects[s.object];
        return {false, v.id, o.id, o.type, o.userData};
    }
    static bool Sees(const Watcher& w, int x, int y, int type);
    static bool Sees(const Watcher& w, const Object& o) { return Sees(w, o.x, o.y, o.type); }
    uint64_t ZoneOf(int64_t x, int64_t y) const;
    Range RangeOf(const Watcher& w) const;
    Slot ZoneFor(uint64_t key);
    void DropZoneIfEmpty(Slot zone);
    void IndexWatcher(Slot w);
    void UnindexWatcher(Slot w);
    void MoveIndex(Slot w, const Range& r);
    void UpdateIndex(Slot w, const Range& r);
    void CatchUpIndex();
    void File(Slot w, int64_t zx, int64_t zy);
    void Unfile(Slot w, int64_t zx, int64_t zy);
    // Readies the grid for `walks` watcher walks (see the .cpp).
    void PrepareGrid(size_t walks);
    template <class F>
    void ForEachSeen(const Watcher& v, const Range& r, F&& f) const;
    void MarkObjectDirty(Slot o);
    void MarkWatcherDirty(Slot w);
    void RefreshWatcher(Slot w, const Range& r, bool deferIndex, std::vector<AoiEvent>& out);
    void RefreshObject(Slot o, std::vector<AoiEvent>& out);
    void FreeObject(Slot o);
    void FreeWatcher(Slot w);
    void RefreshWatchers(bool deferIndex, std::vector<AoiEvent>& out);
    void Prefetch(const Watcher& next) const;
    void OrderEvents(std::vector<AoiEvent>& out, size_t first, size_t objectEvents);
    void SortEvents(std::vector<AoiEvent>& out, size_t first);
    const Slot* FindObject(int id) const { return _objectSlots.Find(id); }
    const Slot* FindWatcher(int id) const { return _watcherSlots.Find(id); }

    int64_t _mapW = 0, _mapH = 0, _zoneW = 0, _zoneH = 0;
    int64_t _nextObjectId = 1, _nextWatcherId = 1;
    uint64_t _round = 0;
    std::vector<Object> _objects;
    std::vector<Slot> _freeObjects;
    FlatMap<int, Slot, 0, SequenceHash> _objectSlots;
    std::vector<Watcher> _watchers;
    std::vector<Slot> _freeWatchers;
    FlatMap<int, Slot, 0, SequenceHash> _watcherSlots;
    ObjectGrid _grid;
    bool _gridInvalid = false;         // the geometry changed since it was built
    std::vector<Slot> _moved;          // objects changed since it was built, each once
    std::vector<uint8_t> _movedFlags;  // by slot: in _moved
    std::vector<Zone> _zones;          // only zones holding a watcher are live
    std::vector<Slot> _freeZones;
    FlatMap<uint64_t, Slot, kNoZone, ZoneHash> _zoneSlots;
    std::vector<Slot> _wide;
    std::vector<Slot> _indexBehind;  // slots whose watchers may be filed by an older position, each once
    std::vector<Slot> _dirtyObjects, _dirtyWatchers;
    SeenTable _seenBefore;
    std::vector<Seen> _visible;
    std::vector<Slot> _candidates;
    std::vector<std::pair<uint64_t, Slot>> _order;  // changed watchers in walk order
    // One refreshed watcher's events in the batch being collected (see OrderEvents).
    struct Run {
        int watcher;
        size_t begin, end;
    };
    std::vector<Run> _runs, _runScratch;
    std::vector<AoiEvent> _sortedEvents, _scratchEvents;
    std::vector<std::pair<uint64_t, Slot>> _orderScratch;
};

}  // namespace tolvane::aoi
