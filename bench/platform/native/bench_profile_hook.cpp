// The slowdown of a Lua benchmark loop under the profiler, beside the slowdown under an empty
// call and return hook, the least any hook profiler can cost.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tolvane_entries.h"

using namespace tolvanetest;
using Clock = std::chrono::steady_clock;

namespace {
const char* kLoop = R"(
local function add(a, b) return a + b end
local function point(x, y) return {x = x, y = y} end
local function len(p) return math.sqrt(p.x * p.x + p.y * p.y) end
local sum = 0
for i = 1, 300000 do
    local p = point(i, add(i, 1))
    sum = sum + len(p) + #tostring(i % 10)
end
return sum)";

void EmptyHook(lua_State*, lua_Debug*) {}

double RunMs(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);  // each run starts from the same heap
    const auto t0 = Clock::now();
    if (luaL_loadstring(L, kLoop) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "bench_profile_hook: %s\n", lua_tostring(L, -1));
    }
    lua_settop(L, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    void* p = ProfCreate();
    // Rounds alternate, best of each, so that all three see the same machine.
    double plain = 1e300, empty = 1e300, profiled = 1e300;
    for (int round = 0; round < 7; ++round) {
        plain = std::min(plain, RunMs(L));
        lua_sethook(L, EmptyHook, LUA_MASKCALL | LUA_MASKRET, 0);
        empty = std::min(empty, RunMs(L));
        lua_sethook(L, nullptr, 0, 0);
        ProfStart(p, L);
        profiled = std::min(profiled, RunMs(L));
        ProfStop(p);
    }
    lua_close(L);
    const double slowdown = profiled / plain, floor = empty / plain;
    std::printf("loop %.1f ms, with an empty hook %.1f ms (x%.2f), profiled %.1f ms (x%.2f)\n", plain, empty, floor,
                profiled, slowdown);
    std::printf("BENCH profile_slowdown %.2f x vs empty_hook_slowdown %.2f ratio %.2f\n", slowdown, floor,
                floor / slowdown);
    return 0;
}
