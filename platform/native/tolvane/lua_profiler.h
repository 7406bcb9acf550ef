// A call and return hook profiler of a Lua state: how often each function ran, and its total
// time (inclusive, counted once through recursion) and self time (without its callees).
//
// Hooks belong to each Lua thread. Start hooks the main thread (and the thread it was given);
// a coroutine made later inherits the hook when it is created, and one made earlier is hooked
// when coroutine.resume or a coroutine.wrap function is about to run it. Each Lua thread keeps a
// shadow stack of its calls, and counts its own frames of each function: a function parked in a
// suspended coroutine does not hide the main thread's calls of it. A coroutine's clock stands
// still while it is suspended, and the time a resumer waits counts as the resume call's own. A
// tail call replaces its caller's frame (Lua sends one return for the pair). Frames an error
// unwound end at the next return below them, or at the next call from below them. So a total is
// never less than its self time.
//
// Cost: an event reads the clock once (tick_clock.h) and allocates nothing once its function has
// been seen: functions are found by their address in a flat cache, whose functions are kept
// alive while cached so that an address always means the function it was cached for.
//
// The hook removes itself from any thread it fires on once the profiler is stopped, so a
// coroutine that was hooked and never seen again costs nothing later. Main thread only, like
// the state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lua.hpp"
#include "platform/native/tolvane/flat_map.h"

namespace tolvane::profile {

class Profiler {
public:
    Profiler() = default;
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // Begins a new profile of L's state (clearing the figures of the previous one; the user
    // data stays). A profiler already running is stopped first. False for a null state. The
    // state must outlive the profile: Stop before closing it.
    bool Start(lua_State* L);
    // Ends the profile: functions still running are counted up to now.
    void Stop();
    bool Running() const { return _running; }
    // Writes the report (atomically: a temporary file renamed into place). False with a log
    // line when the path is null or the file cannot be written.
    bool Save(const char* path) const;
    // A line of the report's header; a key given again replaces its value.
    void AddUserData(const char* key, const char* value);
    // Milliseconds profiled by the current profile, or the last one once stopped.
    int64_t ProfileMs() const;

    std::string Report() const;

private:
    enum class Runs : uint8_t { Nothing, Resume, Wrapped };  // the coroutine a C function runs
    struct Func {
        std::string name, where;
        uint64_t calls = 0;
        int64_t totalTicks = 0, selfTicks = 0;
        int active = 0;  // its frames on the stack of the thread running now (see Load)
        int nameTries = 0;
        Runs runs = Runs::Nothing;
    };
    struct Frame {
        Func* func;
        const void* call;  // the interpreter's record of this call: its return carries it too
        int64_t start;     // on its thread's clock
        int64_t childTicks;
    };
    enum class ThreadStatus { Running, Resuming, Suspended };
    struct Thread {
        std::vector<Frame> frames;  // reused: grows to the deepest stack, then stays
        ThreadStatus status = ThreadStatus::Suspended;
        int64_t pausedTicks = 0;  // the thread's clock is the profiler's less this
        int64_t leftAt = -1;      // when it was last suspended
    };

    static void Hook(lua_State* L, lua_Debug* ar);
    static Profiler* Of(lua_State* L);
    void OnEvent(lua_State* L, lua_Debug* ar);
    void OnCall(lua_State* L, lua_Debug* ar, Thread& t, int64_t clock);
    void OnReturn(Thread& t, const void* call, int64_t clock);
    void SwitchTo(lua_State* L, bool isCall, int64_t now);
    Func* Identify(lua_State* L, lua_Debug* ar, const void* address);
    void Pin(lua_State* L);
    void HookCoroutineAbout(lua_State* L, lua_Debug* ar, Runs runs);
    void CloseAbove(Thread& t, size_t keep, int64_t clock);
    void Close(Thread& t, int64_t clock);
    // A thread's frames count as active while it runs: Load when it starts running, Unload
    // when another takes over.
    static void Load(const Thread& t);
    static void Unload(const Thread& t);
    void Reset();
    int64_t NowNs() const;

    bool _running = false;
    lua_State* _main = nullptr;
    lua_CFunction _resume = nullptr, _wrapped = nullptr;
    int64_t _runStartNs = 0, _profiledNs = 0;
    std::unordered_map<lua_State*, Thread> _threads;
    lua_State* _current = nullptr;
    Thread* _currentThread = nullptr;
    std::vector<std::unique_ptr<Func>> _funcs;
    // By function address; each cached function is kept in the pin table (a registry
    // reference) so that its address is not reused while it is cached.
    FlatMap<const void*, Func*, nullptr> _byAddress;
    int _pins = LUA_NOREF;
    std::unordered_map<lua_CFunction, Func*> _byC;
    std::unordered_map<std::string, Func*> _bySource;  // chunk name + line: a Lua function's identity
    std::vector<std::pair<std::string, std::string>> _userData;
};

}  // namespace tolvane::profile
