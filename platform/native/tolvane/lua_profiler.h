// A call and return hook profiler of a Lua state: how often each function ran, and its total
// time (inclusive, counted once through recursion) and self time (without its callees).
//
// Hooks belong to each Lua thread. Start hooks the main thread (and the thread it was given);
// a coroutine made later inherits the hook when it is created, and one made earlier is hooked
// when coroutine.resume or a coroutine.wrap function is about to run it. Each Lua thread keeps a
// shadow stack of its calls; a coroutine's clock stands still while it is suspended, and the
// time a resumer waits counts as the resume call's own. A tail call replaces its caller's frame
// (Lua sends one return for the pair); frames an error unwound are closed at the next return
// that finds its function below them.
//
// The hook removes itself from any thread it fires on once the profiler is stopped, so a
// coroutine that was hooked and never seen again costs nothing later. Main thread only, like
// the state.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lua.hpp"

namespace tolvane::profile {

class Profiler {
public:
    Profiler() = default;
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
    using Clock = std::chrono::steady_clock;
    struct Func {
        std::string name, where, source;  // source: the chunk name of a Lua function, for identity
        int line = 0;
        uint64_t calls = 0;
        int64_t totalNs = 0, selfNs = 0;
        int active = 0;  // frames of it on any stack, so recursion counts its total once
        int nameTries = 0;
    };
    struct Frame {
        Func* func;
        int64_t start;  // on its thread's clock
        int64_t childNs = 0;
    };
    enum class ThreadStatus { Running, Resuming, Suspended };
    struct Thread {
        std::vector<Frame> frames;
        ThreadStatus status = ThreadStatus::Suspended;
        int64_t pausedNs = 0;  // the thread's clock is the wall clock less this
        int64_t leftAt = -1;   // wall time it was last suspended
    };
    struct LuaKey {
        const char* source;
        int line;
        bool operator==(const LuaKey&) const = default;
    };
    struct LuaKeyHash {
        size_t operator()(const LuaKey& k) const {
            return std::hash<const void*>()(k.source) ^ (static_cast<size_t>(k.line) * 0x9E3779B97F4A7C15ull);
        }
    };

    static void Hook(lua_State* L, lua_Debug* ar);
    void OnEvent(lua_State* L, lua_Debug* ar);
    void SwitchTo(lua_State* L, bool isCall, int64_t now);
    Func* Identify(lua_State* L, lua_Debug* ar, bool isCall);
    void HookCoroutineAbout(lua_State* L, lua_Debug* ar, lua_CFunction fn);
    void Close(Thread& t, const Frame& f, int64_t clock);
    void Finish(Thread& t, int64_t clock);
    void Discard(Thread& t);
    int64_t Now() const;

    bool _running = false;
    lua_State* _main = nullptr;
    lua_CFunction _resume = nullptr, _wrapped = nullptr;
    Clock::time_point _epoch = Clock::now();
    int64_t _runStart = 0, _profiledNs = 0;
    std::unordered_map<lua_State*, Thread> _threads;
    lua_State* _current = nullptr;
    Thread* _currentThread = nullptr;
    std::vector<std::unique_ptr<Func>> _funcs;
    std::unordered_map<lua_CFunction, Func*> _byC;
    std::unordered_map<LuaKey, Func*, LuaKeyHash> _byPointer;  // fast path, checked against source
    std::unordered_map<std::string, Func*> _bySource;          // chunk name + line: the identity
    std::vector<std::pair<std::string, std::string>> _userData;
};

}  // namespace tolvane::profile
