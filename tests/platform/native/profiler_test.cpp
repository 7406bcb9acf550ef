// The LuaProfile_ entries on a real Lua state: calls, tail calls, errors, coroutines made
// before and after Start, and the report on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "script_fixture.h"
#include "tolvane_entries.h"

using namespace tolvanetest;

namespace {
struct Row {
    std::string name;
    // Starts at -1, so a default row can't be mistaken for a function that was called zero times.
    long long calls = -1;
    double totalMs = 0, selfMs = 0;
};

// The report's rows by where the function was defined ("prof.lua:3"), and C functions by name.
std::map<std::string, Row> ParseReport(const std::string& text) {
    std::map<std::string, Row> rows;
    std::istringstream in(text);
    std::string line;
    bool table = false;
    while (std::getline(in, line)) {
        // Everything above the table's heading, such as the user data lines, is skipped, and rows
        // are read only after it.
        if (line.rfind("function", 0) == 0) {
            table = true;
            continue;
        }
        if (!table || line.empty()) continue;
        std::istringstream fields(line);
        std::vector<std::string> t;
        for (std::string f; fields >> f;) t.push_back(f);
        if (t.size() < 5) continue;
        Row r;
        const size_t n = t.size();
        // The last four fields are fixed and the name may contain spaces, so the fields before
        // them are joined again. With six fields, the first two make the name.
        for (size_t i = 0; i + 4 < n; ++i) r.name += (i ? " " : "") + t[i];
        r.calls = std::stoll(t[n - 4]);
        r.totalMs = std::stod(t[n - 3]);
        r.selfMs = std::stod(t[n - 2]);
        // C functions share "[C]" as their place and would overwrite each other under it, so they
        // are stored by name.
        rows[t[n - 1] == "[C]" ? r.name : t[n - 1]] = r;
    }
    return rows;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Sleeps inside a C function, so the time passes as the self time of `spin` and only counts
// towards the totals of its Lua callers.
int Spin(lua_State* L) {
    std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(L, 1)));
    return 0;
}

// Line numbers matter: the rows are found by them.
const char* kScript = R"(function leaf(n) return n + 1 end
function tailer(n) if n == 0 then return leaf(0) end return tailer(n - 1) end
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function sleeper() spin(30) end
function failing() error("boom") end
function body() for i = 1, 3 do leaf(i) coroutine.yield(i) end end
old = coroutine.create(body)
oldwrap = coroutine.wrap(body)
function run()
  for i = 1, 100 do leaf(i) end
  tailer(10)
  fib(10)
  sleeper()
  pcall(failing)
  leaf(0)
  local co = coroutine.create(body)
  while coroutine.resume(co) do spin(10) end
  while coroutine.resume(old) do end
  for i = 1, 4 do oldwrap() end
  pending = coroutine.create(function() leaf(1) coroutine.yield() leaf(2) end)
  coroutine.resume(pending)
end
)";

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        p = ProfCreate();
        ASSERT_NE(p, nullptr);
        lua_register(lua.L(), "spin", Spin);
        // Loading the script creates `old` and `oldwrap` before any test starts the profiler. The
        // leading @ marks the chunk name as a file name, which gives the keys their "prof.lua:"
        // form.
        lua.Run(kScript, "@prof.lua");
    }
    // Writes the same file each time and keeps its text in `report`, for failure messages and for
    // checks on lines outside the table.
    std::map<std::string, Row> Saved() {
        const std::string path = dir / "profile.txt";
        EXPECT_EQ(ProfSave(p, path.c_str()), 1);
        report = ReadFile(path);
        return ParseReport(report);
    }
    ScriptState lua;
    LogCapture log;
    testsupport::TempDir dir;
    void* p = nullptr;
    std::string report;
};
}  // namespace

TEST_F(Profile, CountsCallsAndTimesThroughTailCallsErrorsAndCoroutines) {
    ProfStart(p, lua.L());
    lua.Run("run()");
    ProfStop(p);
    auto rows = Saved();
    // tailer(10) counts down to 0, so 11 calls. fib(10) takes 177. Each finished coroutine yields
    // three times and `pending` once, so yield has 10. The resume loop succeeds four times, three
    // yields and the final return, so spin runs four times there and once in sleeper.
    struct Expect {
        const char* key;
        long long calls;
    };
    // leaf: 100 in the loop, the tail call ending tailer, one after the error, and 3 in each of
    // the three coroutines (the one made during the profile and the two made before it), and
    // one in `pending`.
    const std::vector<Expect> expected = {
        {"prof.lua:1", 112}, {"prof.lua:2", 11}, {"prof.lua:3", 177}, {"prof.lua:4", 1},
        {"prof.lua:5", 1},   {"prof.lua:6", 3},  {"prof.lua:9", 1},   {"spin", 5},
        {"yield", 10},       {"pcall", 1},       {"error", 1},
    };
    for (const Expect& e : expected) {
        ASSERT_TRUE(rows.count(e.key)) << e.key << " missing from\n" << report;
        EXPECT_EQ(rows[e.key].calls, e.calls) << e.key << "\n" << report;
    }
    EXPECT_EQ(rows["prof.lua:1"].name, "leaf");
    EXPECT_EQ(rows["prof.lua:2"].name, "tailer");
    // The small allowance covers rounding of the printed times.
    for (const auto& [key, row] : rows) EXPECT_LE(row.selfMs, row.totalMs + 0.001) << key;

    // sleeper's 30 ms are its own total but spin's self time.
    EXPECT_GE(rows["prof.lua:4"].totalMs, 29.0);
    EXPECT_LT(rows["prof.lua:4"].selfMs, 5.0);
    // run waited 4 x 10 ms more while the coroutine was suspended; the coroutine's body did not.
    EXPECT_GE(rows["prof.lua:9"].totalMs, 69.0);
    // The run's total is at least 30 ms from sleeper plus 40 ms between resumes. The body only
    // calls leaf and yields, so its own total stays small if the clock stops while it is
    // suspended.
    EXPECT_LT(rows["prof.lua:6"].totalMs, 15.0) << "a suspended coroutine's time was counted";
    EXPECT_GE(ProfGetProfileTime(p), 69);
}

// Each Lua thread counts its own frames of a function: one parked in a suspended coroutine
// does not swallow the total time of the main thread's calls of it, and no error or coroutine
// makes a total smaller than its self time.
TEST_F(Profile, TotalsCountPerThreadAndNeverFallBelowSelfTime) {
    lua.Run(R"(function park(ms) if ms == 0 then coroutine.yield() else spin(ms) end end
function fails() spin(2) error("boom") end
function parkAndCall()
  local co = coroutine.create(function() park(0) end)
  coroutine.resume(co)
  for i = 1, 10 do park(2) end
  for i = 1, 3 do pcall(fails) end
  coroutine.resume(co)
end
)",
            "@park.lua");
    ProfStart(p, lua.L());
    lua.Run("parkAndCall()");
    // An error raised straight through the host's protected call, with no pcall frame to return.
    EXPECT_THROW(lua.Run("fails()"), std::runtime_error);
    lua.Run("for i = 1, 3 do fails2 = fails2 or pcall(fails) end park(2)");
    ProfStop(p);
    auto rows = Saved();
    ASSERT_TRUE(rows.count("park.lua:1")) << report;
    const Row& park = rows["park.lua:1"];
    EXPECT_EQ(park.calls, 12);
    EXPECT_GE(park.totalMs, 20.0) << "the parked frame kept the main thread's calls out of the total\n" << report;
    ASSERT_TRUE(rows.count("park.lua:2")) << report;
    EXPECT_EQ(rows["park.lua:2"].calls, 7);
    EXPECT_GE(rows["park.lua:2"].totalMs, 12.0) << report;
    for (const auto& [key, row] : rows) EXPECT_GE(row.totalMs + 0.001, row.selfMs) << key << "\n" << report;
}

TEST_F(Profile, TheHookLeavesEveryThreadOnceStopped) {
    ProfStart(p, lua.L());
    lua.Run("run()");
    ProfStop(p);
    EXPECT_EQ(lua_gethook(lua.L()), nullptr);
    lua_getglobal(lua.L(), "pending");
    // The global `pending` still refers to the coroutine, so the pointer stays valid after the
    // pop.
    lua_State* pending = lua_tothread(lua.L(), -1);
    lua_pop(lua.L(), 1);
    ASSERT_NE(pending, nullptr);
    // Lua copies the creator's hook into a new coroutine, and stopping clears it only on the main
    // state here. This coroutine loses its copy when it next runs.
    EXPECT_NE(lua_gethook(pending), nullptr) << "the suspended coroutine kept the hook it inherited";
    const auto before = Saved();
    // Calls leaf once in the resumed coroutine and ten times in the main state. None of the eleven
    // may appear in the second report.
    lua.Run("coroutine.resume(pending) for i = 1, 10 do leaf(i) end");
    EXPECT_EQ(lua_gethook(pending), nullptr) << "the hook did not remove itself";
    const auto after = Saved();
    EXPECT_EQ(after.at("prof.lua:1").calls, before.at("prof.lua:1").calls) << "counted after Stop";

    const int ms = ProfGetProfileTime(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ProfGetProfileTime(p), ms) << "the time ran on after Stop";
}

TEST_F(Profile, StartAndStopFromInsideScriptsAsTheBridgeDoes) {
    struct Ctx {
        void* p;
    } ctx{p};
    lua_pushlightuserdata(lua.L(), &ctx);
    lua_pushcclosure(
        lua.L(),
        [](lua_State* L) {
            ProfStart(static_cast<Ctx*>(lua_touserdata(L, lua_upvalueindex(1)))->p, L);
            return 0;
        },
        1);
    lua_setglobal(lua.L(), "startprof");
    lua_pushlightuserdata(lua.L(), &ctx);
    lua_pushcclosure(
        lua.L(),
        [](lua_State* L) {
            ProfStop(static_cast<Ctx*>(lua_touserdata(L, lua_upvalueindex(1)))->p);
            return 0;
        },
        1);
    lua_setglobal(lua.L(), "stopprof");
    // Started deep in a call (its returns come unmatched), stopped inside a coroutine.
    lua.Run(R"(
        local function outer()
            startprof()
            for i = 1, 5 do leaf(i) end
            local co = coroutine.wrap(function() leaf(0) stopprof() leaf(0) end)
            co()
            for i = 1, 5 do leaf(i) end
        end
        outer())",
            "=inside");
    const auto rows = Saved();
    EXPECT_EQ(rows.at("prof.lua:1").calls, 6);
    EXPECT_EQ(lua_gethook(lua.L()), nullptr);
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

TEST_F(Profile, TheReportCarriesUserDataAndSaveFailsCleanly) {
    ProfAddUserData(p, "device", "test-phone");
    ProfAddUserData(p, "build", "1");
    ProfAddUserData(p, "build", "2");  // replaces
    // An entry without a key is dropped, while a null value is kept and shown as empty.
    ProfAddUserData(p, nullptr, "ignored");
    ProfAddUserData(p, "empty", nullptr);
    ProfStart(p, lua.L());
    lua.Run("fib(5)");
    // A save while running reports what has finished so far.
    const auto running = Saved();
    // fib(5) makes 15 calls, and all of them have returned by the time of this save.
    EXPECT_EQ(running.at("prof.lua:3").calls, 15);
    EXPECT_NE(report.find("still running"), std::string::npos);
    ProfStop(p);
    Saved();
    EXPECT_NE(report.find("user data: device = test-phone"), std::string::npos) << report;
    EXPECT_NE(report.find("user data: build = 2"), std::string::npos);
    EXPECT_EQ(report.find("build = 1"), std::string::npos);
    EXPECT_NE(report.find("user data: empty = "), std::string::npos);

    EXPECT_EQ(ProfSave(p, nullptr), 0);
    // Saving does not create missing folders, so the file can't be opened, and the failure is both
    // returned and logged.
    EXPECT_EQ(ProfSave(p, (dir / "no/such/folder/p.txt").c_str()), 0);
    EXPECT_TRUE(log.Contains("cannot write"));
    ProfStart(p, nullptr);
    EXPECT_TRUE(log.Contains("needs a script state"));
}

TEST_F(Profile, ANewStartBeginsANewProfile) {
    ProfStart(p, lua.L());
    lua.Run("fib(5)");
    ProfStart(p, lua.L());  // stops the first
    lua.Run("leaf(1)");
    ProfStop(p);
    const auto rows = Saved();
    // The first profile's fib calls are gone, not merged: a start discards what was gathered
    // before it.
    EXPECT_EQ(rows.count("prof.lua:3"), 0u);
    EXPECT_EQ(rows.at("prof.lua:1").calls, 1);
}

TEST(ProfileHandles, UnknownHandlesDoNothing) {
    int dummy = 0;
    ScriptState lua;
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(&dummy)}) {
        ProfStart(bad, lua.L());
        // Checked straight after the start, because a hook installed for an unknown handle would
        // go on running in the script state.
        EXPECT_EQ(lua_gethook(lua.L()), nullptr);
        ProfStop(bad);
        ProfAddUserData(bad, "k", "v");
        EXPECT_EQ(ProfSave(bad, "/tmp/never-written"), 0);
        EXPECT_EQ(ProfGetProfileTime(bad), 0);
    }
}
