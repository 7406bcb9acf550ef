// The area of interest: objects and watchers on a map cut into zones, and the enter and leave
// events between them. Pure bookkeeping with no script in sight; aoi_entries.cpp calls the
// scripts.
//
// Geometry. The map is mapW x mapH units cut into zones of zoneW x zoneH; only zones holding
// something exist (a sparse grid), so a large map costs nothing. Positions are integers and may
// lie outside the map: such an object sits in the nearest edge zone and is seen where it is.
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
#include <unordered_map>
#include <vector>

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
    bool VisibleNow(int watcher, std::vector<ObjectInfo>& out) const;

    size_t ObjectCount() const { return _objects.size(); }
    size_t WatcherCount() const { return _watchers.size(); }

private:
    struct Zone;
    struct Watcher;
    struct Range {
        int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool operator==(const Range&) const = default;
        int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    };
    struct Object {
        int id;
        int x, y, type, userData;
        uint64_t zone = 0;     // the key of its zone
        Zone* home = nullptr;  // that zone, which lives while the object is filed in it
        size_t slot = 0;       // its index in the zone's list
        bool dirty = false, removed = false;
        uint64_t mark = 0;  // a stamp of the watcher refresh that looked at it last
        std::vector<Watcher*> seenBy;
    };
    struct Watcher {
        int id;
        int x, y, w, h;
        uint32_t mask;
        bool dirty = false, removed = false;
        bool wide = false, indexed = false;
        Range zones;  // the zones it is written into, when indexed and not wide
        uint64_t round = 0;
        std::vector<Object*> seen;
    };
    // An object as its zone files it: the position and type beside the pointer, so that
    // walking a zone reads one list instead of one object after another all over memory.
    struct Filed {
        Object* object;
        int x, y, type;
    };
    struct Zone {
        std::vector<Filed> objects;
        std::vector<Watcher*> watchers;
    };

    static bool Sees(const Watcher& w, int x, int y, int type);
    static bool Sees(const Watcher& w, const Object& o) { return Sees(w, o.x, o.y, o.type); }
    uint64_t ZoneOf(int64_t x, int64_t y) const;
    Range RangeOf(const Watcher& w) const;
    void PlaceObject(Object& o);
    void UnplaceObject(Object& o);
    void IndexWatcher(Watcher& w);
    void UnindexWatcher(Watcher& w);
    template <class F>
    void ForEachObjectIn(const Range& r, F&& f) const;
    void MarkDirty(Object& o);
    void MarkDirty(Watcher& w);
    void RefreshWatcher(Watcher& w, std::vector<AoiEvent>& out);
    void RefreshObject(Object& o, std::vector<AoiEvent>& out);

    int64_t _mapW = 0, _mapH = 0, _zoneW = 0, _zoneH = 0;
    int64_t _nextObjectId = 1, _nextWatcherId = 1;
    uint64_t _stamp = 0, _round = 0;
    std::unordered_map<int, Object> _objects;
    std::unordered_map<int, Watcher> _watchers;
    std::unordered_map<uint64_t, Zone> _zones;
    std::vector<Watcher*> _wide;
    std::vector<int> _dirtyObjects, _dirtyWatchers;
    std::vector<Object*> _scratchObjects;
    std::vector<Watcher*> _scratchWatchers;
};

}  // namespace tolvane::aoi
