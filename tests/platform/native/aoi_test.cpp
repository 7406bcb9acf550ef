// The AoiManager_ entries, checked against a brute-force oracle that compares every watcher
// with every object.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "tolvane_entries.h"

using namespace tolvanetest;

namespace {
// The random tests give each change to the service and to a slow model alike, then update both and
// compare the number of events and their exact order. The service reports through Lua handlers
// that write into one recorded list, while the model returns Ev values whose Args have the same
// shape. Ids come from the service and are handed to the model, so both speak of the same things.
// The other tests fix single cases: changes made inside handlers, memory use, zone queries,
// refused geometry, clearing and unknown handles.
struct Ev {
    bool enter;
    int watcher, object, type, userData;
    std::vector<std::string> Args() const {
        return {enter ? "enter" : "leave", std::to_string(watcher), std::to_string(object), std::to_string(type),
                std::to_string(userData)};
    }
};

// What the service promises, computed the slow way: after each update, every watcher's
// visible set from scratch, and the difference from its last one.
class Oracle {
public:
    void AddObj(int id, int x, int y, int type, int ud) { _objs[id] = {x, y, type, ud}; }
    void MoveObj(int id, int x, int y) {
        if (auto it = _objs.find(id); it != _objs.end()) it->second.x = x, it->second.y = y;
    }
    // The object is kept in _gone until the next Update, because its leave event still has to
    // carry its type and user data. One that was added and removed between two updates was in no
    // seen set and gives no event.
    void DelObj(int id) {
        if (auto it = _objs.find(id); it != _objs.end()) {
            _gone[id] = it->second;
            _objs.erase(it);
        }
    }
    void AddWatcher(int id, int x, int y, int w, int h, uint32_t mask) { _watchers[id] = {x, y, w, h, mask, {}}; }
    void MoveWatcher(int id, int x, int y) {
        if (auto it = _watchers.find(id); it != _watchers.end()) it->second.x = x, it->second.y = y;
    }
    // The watcher is kept with its seen set, from which the next Update makes one leave for each
    // object.
    void DelWatcher(int id) {
        if (auto it = _watchers.find(id); it != _watchers.end()) {
            _goneWatchers[id] = it->second;
            _watchers.erase(it);
        }
    }

    // Only the sets at two successive updates count: an object that goes out of view and comes
    // back in between gives no event. The result holds the leaves first and then the enters, each
    // group sorted by watcher and then by object, which is the order the service must match.
    std::vector<Ev> Update() {
        std::vector<Ev> leaves, enters;
        for (auto& [wid, w] : _goneWatchers)
            for (int oid : w.seen) leaves.push_back(Leave(wid, oid));
        for (auto& [wid, w] : _watchers) {
            std::set<int> now;
            for (auto& [oid, o] : _objs) {
                // A size is a full width, so the view reaches half of it to each side, edge
                // included. Doubling the distance avoids halving an odd size: with w = 5, a
                // distance of 2 gives 4 and is seen, while 3 gives 6 and is not. Widening to 64
                // bits first keeps the subtraction and the doubling from overflowing.
                const int64_t dx = 2 * (int64_t{o.x} - w.x), dy = 2 * (int64_t{o.y} - w.y);
                // Bit n of the mask lets the watcher see objects of type n.
                if (((w.mask >> o.type) & 1u) && std::abs(dx) <= w.w && std::abs(dy) <= w.h) now.insert(oid);
            }
            for (int oid : w.seen)
                if (!now.count(oid)) leaves.push_back(Leave(wid, oid));
            for (int oid : now)
                if (!w.seen.count(oid)) enters.push_back({true, wid, oid, _objs[oid].type, _objs[oid].ud});
            w.seen = std::move(now);
        }
        // These may go only after the leaves are built, since Leave looks up removed objects in
        // _gone.
        _gone.clear();
        _goneWatchers.clear();
        // Each pair of watcher and object occurs at most once in a list, so there are no ties and
        // an unstable sort still gives one fixed order.
        auto order = [](const Ev& a, const Ev& b) {
            return a.watcher != b.watcher ? a.watcher < b.watcher : a.object < b.object;
        };
        std::sort(leaves.begin(), leaves.end(), order);
        std::sort(enters.begin(), enters.end(), order);
        leaves.insert(leaves.end(), enters.begin(), enters.end());
        return leaves;
    }

    std::vector<int> ObjIds() const { return Keys(_objs); }
    std::vector<int> WatcherIds() const { return Keys(_watchers); }

private:
    struct O {
        int x, y, type, ud;
    };
    struct W {
        int x, y, w, h;
        uint32_t mask;
        // The object ids visible at the last Update, against which the next one is compared.
        std::set<int> seen;
    };
    // A seen object is either live or was removed since the last Update, so one of the two maps
    // has it. The live map is tried first, because indexing a map with an absent id would insert
    // an empty entry.
    Ev Leave(int wid, int oid) {
        const O& o = _objs.count(oid) ? _objs[oid] : _gone[oid];
        return {false, wid, oid, o.type, o.ud};
    }
    // A std::map is walked in ascending key order, so the same seed picks the same ids on every
    // run.
    template <class M>
    static std::vector<int> Keys(const M& m) {
        std::vector<int> out;
        for (auto& kv : m) out.push_back(kv.first);
        return out;
    }
    std::map<int, O> _objs, _gone;
    std::map<int, W> _watchers, _goneWatchers;
};

class Aoi : public ::testing::Test {
protected:
    void SetUp() override {
        h = AoiCreate();
        ASSERT_NE(h, nullptr);
        AoiRegisterLuaState(h, lua.L(), lua.ErrRef());
        // Both handlers record into one list, tagged, so their relative order shows.
        lua_rawgeti(lua.L(), LUA_REGISTRYINDEX, lua.Recorder(calls));
        // This pops the recorder that was just pushed and makes it a global, where both script
        // handlers look it up when they are called.
        lua_setglobal(lua.L(), "rec");
        lua.Run(R"(
            function onEnter(...) rec("enter", ...) end
            function onLeave(...) rec("leave", ...) end)");
        AoiRegisterLuaHandler(h, lua.RefGlobal("onEnter"), lua.RefGlobal("onLeave"));
    }

    // Emptying the list on the way out means the next comparison sees only the events that came
    // after this call.
    std::vector<std::vector<std::string>> Delivered() {
        std::vector<std::vector<std::string>> out;
        for (auto& c : calls) out.push_back(c.args);
        calls.clear();
        return out;
    }
    static std::vector<std::vector<std::string>> ArgsOf(const std::vector<Ev>& evs) {
        std::vector<std::vector<std::string>> out;
        for (const Ev& e : evs) out.push_back(e.Args());
        return out;
    }

    ScriptState lua;
    LogCapture log;
    std::vector<HandlerCall> calls;
    void* h = nullptr;
};

// Sides of the map and of one zone, with maxView as the upper limit for the random width and
// height of a watcher.
struct Geometry {
    int mapW, mapH, zoneW, zoneH, maxView;
};
}  // namespace

TEST_F(Aoi, EventsMatchTheAllPairsOracleOverRandomMoves) {
    const std::vector<Geometry> geometries = {
        {2000, 2000, 100, 100, 400},  // views a few zones wide
        {1000, 1000, 7, 5, 400},      // tiny zones: views too wide to file in each zone
        {500, 300, 1000, 1000, 200},  // one zone bigger than the map
        {64, 64, 1, 1, 20},           // a crowded small map
    };
    // Fixed seeds make a failing run repeatable, and the trace names the seed and geometry.
    for (unsigned seed : {1u, 2u, 3u}) {
        for (const Geometry& g : geometries) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " map " + std::to_string(g.mapW) + " zone " +
                         std::to_string(g.zoneW));
            // Each round has its own service but shares the Lua state and the recorded list, which
            // Delivered leaves empty after every step.
            void* aoi = AoiCreate();
            AoiRegisterLuaState(aoi, lua.L(), lua.ErrRef());
            AoiRegisterLuaHandler(aoi, lua.RefGlobal("onEnter"), lua.RefGlobal("onLeave"));
            ASSERT_EQ(AoiInitAoiInfo(aoi, g.mapW, g.mapH, g.zoneW, g.zoneH), 1);
            Oracle oracle;
            std::mt19937 rng(seed);
            // Both bounds are included, which is why the index picks below subtract 1 from the
            // size.
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            // Positions reach a little past the map's edges on purpose.
            auto px = [&] { return pick(-g.mapW / 10, g.mapW + g.mapW / 10); };
            auto py = [&] { return pick(-g.mapH / 10, g.mapH + g.mapH / 10); };
            for (int step = 0; step < 150; ++step) {
                const int ops = pick(1, 40);
                for (int k = 0; k < ops; ++k) {
                    const int op = pick(0, 99);
                    // Fetched anew for every operation, since the one before may have added or
                    // removed an id.
                    auto objs = oracle.ObjIds();
                    auto ws = oracle.WatcherIds();
                    // Of 100 values, 20 add an object, 35 move one, 8 remove one, 9 add a watcher,
                    // 20 move one, 5 remove one and 3 change the zones. With no objects every
                    // value adds one, so the branches below can index objs; the test for empty ws
                    // does the same for watchers.
                    if (op < 20 || objs.empty()) {
                        // Separate declarations draw the random numbers from left to right; drawn
                        // inside the call's argument list, their order would be up to the
                        // compiler.
                        int x = px(), y = py(), type = pick(0, 7), ud = pick(-1000, 1000);
                        int id = AoiAddObj(aoi, x, y, type, ud);
                        ASSERT_GT(id, 0);
                        oracle.AddObj(id, x, y, type, ud);
                    } else if (op < 55) {
                        int id = objs[pick(0, static_cast<int>(objs.size()) - 1)];
                        // About one move in four puts x between -5 and 5, which crowds objects
                        // along the map's left edge.
                        int x = pick(0, 3) ? px() : pick(-5, 5), y = py();
                        AoiUpdateObj(aoi, id, x, y);
                        oracle.MoveObj(id, x, y);
                    } else if (op < 63) {
                        int id = objs[pick(0, static_cast<int>(objs.size()) - 1)];
                        AoiDelObj(aoi, id);
                        oracle.DelObj(id);
                    } else if (op < 72 || ws.empty()) {
                        // A width of 0 is allowed and sees only objects at exactly the watcher's
                        // own x; a mask of 0 sees nothing.
                        int x = px(), y = py(), w = pick(0, g.maxView), hh = pick(0, g.maxView);
                        uint32_t mask = static_cast<uint32_t>(pick(0, 255));
                        int id = AoiAddWatcher(aoi, x, y, w, hh, static_cast<int>(mask));
                        ASSERT_GT(id, 0);
                        oracle.AddWatcher(id, x, y, w, hh, mask);
                    } else if (op < 92) {
                        int id = ws[pick(0, static_cast<int>(ws.size()) - 1)];
                        int x = px(), y = py();
                        AoiUpdateWatcher(aoi, id, x, y);
                        oracle.MoveWatcher(id, x, y);
                    } else if (op < 97) {
                        int id = ws[pick(0, static_cast<int>(ws.size()) - 1)];
                        AoiDelWatcher(aoi, id);
                        oracle.DelWatcher(id);
                    } else {
                        // New zones change nothing anyone sees.
                        ASSERT_EQ(AoiInitAoiInfo(aoi, g.mapW, g.mapH, pick(1, 300), pick(1, 300)), 1);
                    }
                }
                const auto expected = oracle.Update();
                const int n = AoiUpdate(aoi);
                // Both sides carry their visible sets into the next step, so the test stops at the
                // first difference and does not report what follows from it.
                ASSERT_EQ(n, static_cast<int>(expected.size())) << "step " << step;
                ASSERT_EQ(Delivered(), ArgsOf(expected)) << "step " << step;
            }
        }
    }
    EXPECT_EQ(lua.Errors(), 0);
}

// Busy frames, where the service takes its batch paths: everything moving at once (every
// watcher walks afresh, the zone index left behind), then only the objects (each asks the
// watchers near it, through the index brought up to date), with hundreds
// of watchers and thousands of events a frame, on a grid of a few zones per object and on one
// of far more zones than objects.
TEST_F(Aoi, BusyFramesMatchTheOracle) {
    // The map, the zones and the views are all square, so one side length describes each.
    struct Busy {
        int map, zone, view;
    };
    // Zones of 100 cut the map into 20 by 20 = 400 for 800 objects; zones of 3 make about 667 by
    // 667, some 445,000.
    for (const Busy& g : {Busy{2000, 100, 300}, Busy{2000, 3, 300}}) {
        SCOPED_TRACE("zone " + std::to_string(g.zone));
        void* aoi = AoiCreate();
        AoiRegisterLuaState(aoi, lua.L(), lua.ErrRef());
        AoiRegisterLuaHandler(aoi, lua.RefGlobal("onEnter"), lua.RefGlobal("onLeave"));
        ASSERT_EQ(AoiInitAoiInfo(aoi, g.map, g.map, g.zone, g.zone), 1);
        Oracle oracle;
        std::mt19937 rng(7);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // The test's own note of where a thing is, so that moves can be small steps from there and
        // a replacement can appear on the same spot.
        struct Pos {
            int id, x, y;
        };
        std::vector<Pos> objs, ws;
        for (int i = 0; i < 800; ++i) {
            // The id stays 0 until the service gives one, as the position is needed for that call.
            // Braces evaluate from left to right, so the draws keep their order.
            Pos p{0, pick(0, g.map), pick(0, g.map)};
            const int type = pick(0, 7), ud = pick(-50, 50);
            p.id = AoiAddObj(aoi, p.x, p.y, type, ud);
            oracle.AddObj(p.id, p.x, p.y, type, ud);
            objs.push_back(p);
        }
        for (int i = 0; i < 550; ++i) {
            Pos p{0, pick(0, g.map), pick(0, g.map)};
            // Starting at 1 gives every watcher at least one type to see.
            const uint32_t mask = static_cast<uint32_t>(pick(1, 255));
            p.id = AoiAddWatcher(aoi, p.x, p.y, g.view, g.view, static_cast<int>(mask));
            oracle.AddWatcher(p.id, p.x, p.y, g.view, g.view, mask);
            ws.push_back(p);
        }
        size_t most = 0;
        for (int step = 0; step < 12; ++step) {
            auto move = [&](std::vector<Pos>& things, bool watchers) {
                for (Pos& p : things) {
                    // Steps of up to 60 against views reaching 150 to each side change part of
                    // what is seen and not all of it. The clamp lets things stand up to 10 outside
                    // the map.
                    p.x = std::clamp(p.x + pick(-60, 60), -10, g.map + 10);
                    p.y = std::clamp(p.y + pick(-60, 60), -10, g.map + 10);
                    if (watchers) {
                        AoiUpdateWatcher(aoi, p.id, p.x, p.y);
                        oracle.MoveWatcher(p.id, p.x, p.y);
                    } else {
                        AoiUpdateObj(aoi, p.id, p.x, p.y);
                        oracle.MoveObj(p.id, p.x, p.y);
                    }
                }
            };
            move(objs, false);
            // Even steps move everything; odd steps move the objects and leave the watchers still,
            // apart from the one replaced below.
            if (step % 2 == 0) move(ws, true);
            // A few go and come back as new ones, so slots are reused under way; a watcher too,
            // also in the frames where every watcher moves.
            for (int k = 0; k < 5; ++k) {
                Pos& p = objs[pick(0, static_cast<int>(objs.size()) - 1)];
                AoiDelObj(aoi, p.id);
                oracle.DelObj(p.id);
                // The newcomer stands where the old object stood but has a new id, so a watcher
                // that saw the old one and sees type 1 must report a leave and an enter. If the
                // same entry is picked twice in a step, the object in between is never reported.
                p.id = AoiAddObj(aoi, p.x, p.y, 1, 0);
                oracle.AddObj(p.id, p.x, p.y, 1, 0);
            }
            Pos& w = ws[pick(0, static_cast<int>(ws.size()) - 1)];
            AoiDelWatcher(aoi, w.id);
            oracle.DelWatcher(w.id);
            // 0xFF covers all eight types in use, 0 to 7.
            w.id = AoiAddWatcher(aoi, w.x, w.y, g.view, g.view, 0xFF);
            oracle.AddWatcher(w.id, w.x, w.y, g.view, g.view, 0xFF);
            const auto expected = oracle.Update();
            most = std::max(most, expected.size());
            ASSERT_EQ(AoiUpdate(aoi), static_cast<int>(expected.size())) << "step " << step;
            ASSERT_EQ(Delivered(), ArgsOf(expected)) << "step " << step;
        }
        // Guards the test's purpose: if the numbers above are changed so that no step gives more
        // than 2000 events, it fails and does not pass quietly.
        EXPECT_GT(most, 2000u) << "the frames were not busy enough to matter";
    }
    EXPECT_EQ(lua.Errors(), 0);
}

// A watcher left behind by the index in a frame where every watcher moves, then removed in
// another such frame, then new zones: the watcher that takes its slot is left behind in its
// turn and must still be filed where it is by the time an object moves into its view.
TEST_F(Aoi, ASlotLeftBehindByTheIndexIsFiledForItsNextWatcher) {
    ASSERT_EQ(AoiInitAoiInfo(h, 1000, 1000, 50, 50), 1);
    Oracle oracle;
    auto addWatcher = [&](int x, int y) {
        // As an int, -1 has all 32 bits set, the same mask as the ~0u given to the oracle. A size
        // of 100 sees 50 to each side.
        const int id = AoiAddWatcher(h, x, y, 100, 100, -1);
        oracle.AddWatcher(id, x, y, 100, 100, ~0u);
        return id;
    };
    auto moveWatcher = [&](int id, int x, int y) {
        AoiUpdateWatcher(h, id, x, y);
        oracle.MoveWatcher(id, x, y);
    };
    auto frame = [&](const char* what) {
        const auto expected = oracle.Update();
        EXPECT_EQ(AoiUpdate(h), static_cast<int>(expected.size())) << what;
        EXPECT_EQ(Delivered(), ArgsOf(expected)) << what;
    };
    const int a = addWatcher(100, 100), b = addWatcher(500, 500);
    const int o = AoiAddObj(h, 900, 900, 0, 5);
    oracle.AddObj(o, 900, 900, 0, 5);
    frame("first");
    moveWatcher(a, 120, 120);
    moveWatcher(b, 520, 520);
    frame("both move");
    moveWatcher(b, 540, 540);
    // With a gone, b is the only watcher left and it has moved, so this is again a frame in which
    // all of them move.
    AoiDelWatcher(h, a);
    oracle.DelWatcher(a);
    frame("one moves, one goes");
    ASSERT_EQ(AoiInitAoiInfo(h, 1000, 1000, 40, 40), 1);
    const int c = addWatcher(100, 100);
    frame("new zones, a new watcher");
    moveWatcher(b, 560, 560);
    // The view now spans 750 to 850, which leaves the object at 900 just outside until it moves.
    moveWatcher(c, 800, 800);
    frame("both move again");
    // At 810 the object is 10 from the watcher on each axis. Its enter is the only event of the
    // whole test, so a watcher filed in the wrong place shows as a count of 0.
    AoiUpdateObj(h, o, 810, 810);
    oracle.MoveObj(o, 810, 810);
    frame("the object comes into the new watcher's view");
}

// Frames where every watcher moves leave the zone index behind; frames where only some move
// and no object changes have no use for it either. Taking such frames in turn for a long while,
// what the service keeps of who is behind stays the size of the watchers, not of the frames.
TEST(AoiMemory, FramesTakingTurnsKeepNoGrowingRecordOfTheIndexBehind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps a count of its own";
#endif
    void* aoi = AoiCreate();  // no handlers: the events cost nothing to deliver
    ASSERT_EQ(AoiInitAoiInfo(aoi, 2000, 2000, 50, 50), 1);
    std::vector<int> ws;
    for (int i = 0; i < 256; ++i) ws.push_back(AoiAddWatcher(aoi, i * 7, i * 7, 100, 100, 1));
    AoiAddObj(aoi, 500, 500, 0, 0);  // never changes
    // The second call goes on from the frame where the first ended, so the watchers keep drifting
    // along x, one unit every two frames, and wrap at 2000.
    auto frames = [&](int from, int to) {
        for (int f = from; f < to; ++f) {
            // Every other frame one watcher stands still.
            for (size_t i = f % 2 == 0 ? 0 : 1; i < ws.size(); ++i)
                AoiUpdateWatcher(aoi, ws[i], static_cast<int>(i * 7 + f / 2) % 2000, static_cast<int>(i * 7));
            AoiUpdate(aoi);
        }
    };
    // Blocks in use, those the allocator maps by themselves included.
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // The first 400 frames let buffers grow to their working size, so that the baseline does not
    // count this as a leak.
    frames(0, 400);
    const size_t before = inUse();
    frames(400, 8400);
    const size_t after = inUse();
    // The margin is far below what a growing record would take: one 4-byte id for each of 256
    // watchers, kept from 4000 frames, would already be about 4 MB.
    EXPECT_LT(after, before + 64 * 1024) << before << " bytes in use before, " << after << " after";
}

TEST_F(Aoi, ChangesMadeInsideAHandlerApplyAtTheNextUpdate) {
    ASSERT_EQ(AoiInitAoiInfo(h, 1000, 1000, 50, 50), 1);
    // The view spans 0 to 200 on both axes, so both objects start inside it.
    const int w = AoiAddWatcher(h, 100, 100, 200, 200, -1);
    const int o1 = AoiAddObj(h, 110, 110, 1, 11), o2 = AoiAddObj(h, 120, 120, 2, 22);
    // Lives on the test's stack and reaches the handler as a bare pointer, so the handler must not
    // be called once the test has returned.
    struct Ctx {
        void* h;
        int o1, o2, added = 0;
        bool done = false;
    } ctx{h, o1, o2};
    lua_pushlightuserdata(lua.L(), &ctx);
    lua_pushcclosure(
        lua.L(),
        [](lua_State* L) {
            auto* c = static_cast<Ctx*>(lua_touserdata(L, lua_upvalueindex(1)));
            // The handler is called for both enters but makes its changes only in the first call,
            // while the second event is still to be delivered.
            if (!c->done) {
                c->done = true;
                AoiUpdateObj(c->h, c->o1, 900, 900);  // out of view
                AoiDelObj(c->h, c->o2);
                c->added = AoiAddObj(c->h, 130, 130, 3, 33);
                EXPECT_EQ(AoiUpdate(c->h), 0) << "an Update inside a handler does nothing";
            }
            return 0;
        },
        1);
    // luaL_ref pops the closure and returns the integer reference that registration takes.
    const int changer = luaL_ref(lua.L(), LUA_REGISTRYINDEX);
    AoiRegisterLuaHandler(h, changer, lua.RefGlobal("onLeave"));

    EXPECT_EQ(AoiUpdate(h), 2) << "both enters of this update come, whatever the handler did";
    ASSERT_TRUE(ctx.done);
    // The changing handler recorded nothing, so the list compared below holds only the events of
    // the second update.
    AoiRegisterLuaHandler(h, lua.RefGlobal("onEnter"), lua.RefGlobal("onLeave"));
    // Two leaves, for the object moved away and the one removed, and one enter for the object
    // added inside the handler.
    EXPECT_EQ(AoiUpdate(h), 3);
    const std::vector<std::vector<std::string>> expected = {
        {"leave", std::to_string(w), std::to_string(o1), "1", "11"},
        {"leave", std::to_string(w), std::to_string(o2), "2", "22"},
        {"enter", std::to_string(w), std::to_string(ctx.added), "3", "33"},
    };
    EXPECT_EQ(Delivered(), expected);
    EXPECT_EQ(AoiUpdate(h), 0);
}

TEST_F(Aoi, GetAoiZoneObjsCallsItsHandlerBeforeReturning) {
    ASSERT_EQ(AoiInitAoiInfo(h, 1000, 1000, 10, 10), 1);
    // The mask 1 << 2 sees type 2 alone, and the view spans 450 to 550 on both axes.
    const int w = AoiAddWatcher(h, 500, 500, 100, 100, 1 << 2);
    const int a = AoiAddObj(h, 540, 460, 2, 7);
    AoiAddObj(h, 520, 520, 3, 8);  // a type the watcher does not see
    AoiAddObj(h, 600, 500, 2, 9);  // out of its view
    // Exactly 50 from the watcher on y, so it lies on the edge of the view, which counts as
    // inside.
    const int b = AoiAddObj(h, 500, 550, 2, 10);
    lua.Run(R"(
        function onZone(id, objs)
            got = tostring(id)
            for i, o in ipairs(objs) do
                got = got .. string.format(" %d:%d:%d:%d:%d", o.id, o.type, o.userData, o.x, o.y)
            end
        end)");
    const int fn = lua.RefGlobal("onZone");
    // Before any Update: it reads the current positions.
    EXPECT_EQ(AoiGetAoiZoneObjs(h, w, fn), 2);
    lua_getglobal(lua.L(), "got");
    // Copied into a std::string before the pop, since Lua keeps the pointer valid only while the
    // value is on the stack.
    const std::string got = lua_tostring(lua.L(), -1);
    lua_pop(lua.L(), 1);
    EXPECT_EQ(got, std::to_string(w) + " " + std::to_string(a) + ":2:7:540:460 " + std::to_string(b) + ":2:10:500:550");

    // Cleared so that the text of the first query cannot hide whether the handler ran again.
    lua.Run("got = nil");
    // -1 marks an unknown watcher, which keeps it apart from a count of objects.
    EXPECT_EQ(AoiGetAoiZoneObjs(h, w + 100, fn), -1);
    lua_getglobal(lua.L(), "got");
    EXPECT_TRUE(lua_isnil(lua.L(), -1)) << "called for an unknown watcher";
    lua_pop(lua.L(), 1);
}

TEST_F(Aoi, InitRefusesBadGeometryAndNothingIsAddedBeforeIt) {
    // 0 stands for failure, as real ids are positive.
    EXPECT_EQ(AoiAddObj(h, 0, 0, 0, 0), 0);
    EXPECT_EQ(AoiAddWatcher(h, 0, 0, 10, 10, 1), 0);
    EXPECT_TRUE(log.Contains("before InitAoiInfo"));
    // One more than the largest side allowed; 1 << 24 itself is accepted further down.
    const int huge = (1 << 24) + 1;
    const std::vector<std::vector<int>> refused = {
        {100, 100, 0, 10}, {100, 100, 10, 0},   {100, 100, -5, 10},  {0, 100, 10, 10},
        {100, -1, 10, 10}, {huge, 100, 10, 10}, {100, huge, 10, 10}, {INT32_MAX, INT32_MAX, 1, 1}};
    for (const auto& r : refused) EXPECT_EQ(AoiInitAoiInfo(h, r[0], r[1], r[2], r[3]), 0) << r[0] << " " << r[2];
    EXPECT_TRUE(log.Contains("zone sizes must be 1 or more"));
    EXPECT_TRUE(log.Contains("map sides must be"));
    // The refused calls have set no geometry, so adding still fails.
    EXPECT_EQ(AoiAddObj(h, 0, 0, 0, 0), 0);

    ASSERT_EQ(AoiInitAoiInfo(h, 1 << 24, 1 << 24, 1, 1), 1);                // the largest map, the smallest zones
    // Centred on the map with the map's full size, the view runs from 0 to 1 << 24 on each axis.
    const int w = AoiAddWatcher(h, 1 << 23, 1 << 23, 1 << 24, 1 << 24, 1);  // sees the whole map
    EXPECT_GT(w, 0);
    const int o = AoiAddObj(h, 3, 4, 0, 1);
    EXPECT_EQ(AoiUpdate(h), 1);
    EXPECT_EQ(AoiInitAoiInfo(h, 100, 100, 0, 0), 0);  // a refusal keeps the geometry
    AoiUpdateObj(h, o, 5, 5);
    // The object moved but stayed in view, so there is nothing to report, and the refused geometry
    // has caused no leave either.
    EXPECT_EQ(AoiUpdate(h), 0);
    // The mask has 32 bits, one for each type, so 32 is the first type with no bit.
    EXPECT_EQ(AoiAddObj(h, 0, 0, 32, 0), 0) << "types are 0 to 31";
    EXPECT_EQ(AoiAddObj(h, 0, 0, -1, 0), 0);
    EXPECT_EQ(AoiAddWatcher(h, 0, 0, -1, 10, 1), 0) << "a negative size";
}

TEST_F(Aoi, ClearDropsEverythingSilentlyAndIdsAreNeverReused) {
    ASSERT_EQ(AoiInitAoiInfo(h, 1000, 1000, 100, 100), 1);
    const int w = AoiAddWatcher(h, 0, 0, 100, 100, -1);
    const int o = AoiAddObj(h, 0, 0, 0, 0);
    EXPECT_EQ(AoiUpdate(h), 1);
    AoiClear(h);
    // The object had been seen, yet clearing brings no leave for it.
    EXPECT_EQ(AoiUpdate(h), 0);
    AoiUpdateObj(h, o, 1, 1);  // a stale id finds nothing
    EXPECT_EQ(AoiGetAoiZoneObjs(h, w, 0), -1);
    // Clear keeps the geometry, so adding works without another AoiInitAoiInfo.
    const int w2 = AoiAddWatcher(h, 0, 0, 100, 100, -1);
    const int o2 = AoiAddObj(h, 0, 0, 0, 0);
    EXPECT_GT(w2, w);
    EXPECT_GT(o2, o);
    EXPECT_EQ(AoiUpdate(h), 1);
    // Discards the enters of the two updates above, so the next comparison holds the leave alone.
    Delivered();
    // A removed watcher takes leave of what it saw.
    AoiDelWatcher(h, w2);
    EXPECT_EQ(AoiUpdate(h), 1);
    EXPECT_EQ(Delivered(),
              (std::vector<std::vector<std::string>>{{"leave", std::to_string(w2), std::to_string(o2), "0", "0"}}));
}

TEST(AoiHandles, UnknownHandlesDoNothing) {
    int dummy = 0;
    // The second value is a valid address that no AoiCreate returned, so it tests more than a
    // check for null.
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(&dummy)}) {
        EXPECT_EQ(AoiInitAoiInfo(bad, 100, 100, 10, 10), 0);
        EXPECT_EQ(AoiAddObj(bad, 0, 0, 0, 0), 0);
        EXPECT_EQ(AoiAddWatcher(bad, 0, 0, 1, 1, 1), 0);
        EXPECT_EQ(AoiUpdate(bad), 0);
        EXPECT_EQ(AoiGetAoiZoneObjs(bad, 1, 1), -1);
        AoiUpdateObj(bad, 1, 0, 0);
        AoiDelObj(bad, 1);
        AoiUpdateWatcher(bad, 1, 0, 0);
        AoiDelWatcher(bad, 1);
        AoiClear(bad);
        AoiRegisterLuaState(bad, nullptr, 0);
        AoiRegisterLuaHandler(bad, 1, 2);
    }
}
