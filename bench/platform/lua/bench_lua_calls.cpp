// The cost of crossing between C++ and scripts through the binding layer, each beside the same
// work done with Lua's C API alone:
//   - a script calling a bound instance operation with three floats, against a plain Lua C
//     function on a userdata doing the same (goal: at most twice the time);
//   - C++ calling a script function through a FunctionRef, against lua_getglobal and
//     lua_pcall (goal: at most 1.5 times the time).
//
// The machine may be shared, so each figure and its baseline are timed in alternating batches,
// one round after the other, and the medians over the rounds are reported: a slow spell of the
// machine then hits both sides alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "platform/lua/class.h"
#include "platform/lua/script_server.h"

namespace {

struct Mover {
    float x = 0, y = 0, z = 0;
    // Out of line, so both ways call the same code.
    [[gnu::noinline]] void Move(float dx, float dy, float dz) {
        x += dx;
        y += dy;
        z += dz;
    }
};

constexpr int kCallsPerBatch = 2000;
constexpr int kRounds = 41;

int PlainMove(lua_State* L) {
    auto* m = static_cast<Mover*>(luaL_checkudata(L, 1, "PlainMover"));
    m->Move(static_cast<float>(luaL_checknumber(L, 2)), static_cast<float>(luaL_checknumber(L, 3)),
            static_cast<float>(luaL_checknumber(L, 4)));
    return 0;
}

// One state with both movers and the script loops that call them.
struct Scene {
    scriptbind::ScriptServer server;
    lua_State* L = server.State();
    Mover bound;
    scriptbind::FunctionRef runBound, runPlain, add;

    Scene() {
        scriptbind::Class<Mover>(L, "Mover").Method("Move", &Mover::Move);
        scriptbind::Push(L, &bound);
        lua_setglobal(L, "bound");

        new (lua_newuserdata(L, sizeof(Mover))) Mover();
        luaL_newmetatable(L, "PlainMover");
        lua_newtable(L);
        lua_pushcfunction(L, PlainMove);
        lua_setfield(L, -2, "Move");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "plain");

        std::string n = std::to_string(kCallsPerBatch);
        std::string loops = "function runBound() local o = bound for i = 1, " + n +
                            " do o:Move(1.0, 2.0, 3.0) end end "
                            "function runPlain() local o = plain for i = 1, " +
                            n +
                            " do o:Move(1.0, 2.0, 3.0) end end "
                            "function add(a, b) return a + b end";
        if (luaL_dostring(L, loops.c_str()) != LUA_OK) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        runBound = Global("runBound");
        runPlain = Global("runPlain");
        add = Global("add");
    }
    scriptbind::FunctionRef Global(const char* name) {
        lua_getglobal(L, name);
        auto f = scriptbind::FunctionRef::FromStack(L, -1);
        lua_pop(L, 1);
        return f;
    }
};

template <class F>
double NanosecondsPerCall(F&& batch) {
    auto start = std::chrono::steady_clock::now();
    batch();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / kCallsPerBatch;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figure {
    double ns, baselineNs, ratio;  // ratio: baseline time over ours, above 1 is faster
};

// Alternates the order within each round so that neither side always runs second.
template <class A, class B>
Figure Compare(A&& measured, B&& baseline) {
    measured();
    baseline();
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < kRounds; ++round) {
        double a, b;
        if (round % 2) {
            a = NanosecondsPerCall(measured);
            b = NanosecondsPerCall(baseline);
        } else {
            b = NanosecondsPerCall(baseline);
            a = NanosecondsPerCall(measured);
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(b / a);
    }
    return {Median(ours), Median(theirs), Median(ratios)};
}

void Print(const char* name, const Figure& f, const char* baseline) {
    std::printf("BENCH %s %.1f ns vs %s %.1f ratio %.2f\n", name, f.ns, baseline, f.baselineNs, f.ratio);
}

}  // namespace

int main() {
    Scene scene;
    lua_State* L = scene.L;

    Figure method = Compare([&] { scene.runBound.Call(); }, [&] { scene.runPlain.Call(); });

    int sum = 0;
    Figure call = Compare(
        [&] {
            for (int i = 0; i < kCallsPerBatch; ++i) sum += *scene.add.Call<int>(1, 2);
        },
        [&] {
            for (int i = 0; i < kCallsPerBatch; ++i) {
                lua_getglobal(L, "add");
                lua_pushinteger(L, 1);
                lua_pushinteger(L, 2);
                if (lua_pcall(L, 2, 1, 0) == LUA_OK) sum += static_cast<int>(lua_tointeger(L, -1));
                lua_pop(L, 1);
            }
        });
    if (sum == 0 || scene.bound.x == 0) return 1;  // keeps the work observable

    std::printf("bound method call from a script: %.1f ns, plain Lua C function: %.1f ns (goal: at most 2x)\n",
                method.ns, method.baselineNs);
    std::printf("FunctionRef call: %.1f ns, lua_getglobal + lua_pcall: %.1f ns (goal: at most 1.5x)\n", call.ns,
                call.baselineNs);
    Print("lua_bound_method_call", method, "plain_lua_c_function");
    Print("lua_function_ref_call", call, "lua_getglobal_pcall");
    return 0;
}
