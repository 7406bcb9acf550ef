#include "platform/native/tolvane/lua_profiler.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/native/tolvane/log.h"
#include "platform/native/tolvane/tick_clock.h"

namespace tolvane::profile {

namespace {
// The registry slot that leads a hook to its profiler: its address is the key.
const char kProfilerKey = 0;
constexpr int kHookMask = LUA_MASKCALL | LUA_MASKRET;
constexpr size_t kMaxThreads = 4096;
constexpr size_t kMaxUserData = 256;
constexpr size_t kMaxUserKeyBytes = 256;
constexpr size_t kMaxUserValueBytes = 4096;
constexpr int kNameTries = 4;
// Functions cached by address (and kept alive) at most; a full cache starts afresh.
constexpr size_t kMaxCached = size_t{1} << 16;

// The profiler of the last event on this thread: events come in long runs from one profile.
thread_local Profiler* tLast = nullptr;

int Noop(lua_State*) { return 0; }

void SetHookIfNeeded(lua_State* co, lua_Hook hook) {
    if (co && lua_gethook(co) != hook) lua_sethook(co, hook, kHookMask, 0);
}

std::string Clip(const char* text, size_t cap) {
    std::string s = text ? text : "";
    if (s.size() > cap) s.resize(cap);
    return s;
}
}  // namespace

Profiler::~Profiler() {
    if (tLast == this) tLast = nullptr;
}

int64_t Profiler::NowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Profiler::Start(lua_State* L) {
    if (!L) return false;
    if (_running) Stop();
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    _main = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (!_main) _main = L;

    // The C functions that run an existing coroutine, so the hook can hook it first. Raw
    // reads: nothing of the scripts' runs here.
    _resume = _wrapped = nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "coroutine");
    if (lua_rawget(L, -2) == LUA_TTABLE) {
        lua_pushliteral(L, "resume");
        if (lua_rawget(L, -2) == LUA_TFUNCTION) _resume = lua_tocfunction(L, -1);
        lua_pop(L, 1);
        lua_pushliteral(L, "wrap");
        if (lua_rawget(L, -2) == LUA_TFUNCTION) {
            lua_pushcfunction(L, Noop);
            if (lua_pcall(L, 1, 1, 0) == LUA_OK) _wrapped = lua_tocfunction(L, -1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);

    Reset();
    lua_newtable(L);
    _pins = luaL_ref(L, LUA_REGISTRYINDEX);
    _profiledNs = 0;

    lua_pushlightuserdata(L, this);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kProfilerKey);
    _running = true;
    _runStartNs = NowNs();
    lua_sethook(_main, Hook, kHookMask, 0);
    if (L != _main) lua_sethook(L, Hook, kHookMask, 0);
    return true;
}

// Forgets the figures of the previous profile.
void Profiler::Reset() {
    _funcs.clear();
    _byC.clear();
    _bySource.clear();
    _byAddress.Clear();
    _threads.clear();
    _current = nullptr;
    _currentThread = nullptr;
}

void Profiler::Stop() {
    if (!_running) return;
    const int64_t now = TickClock::Get().Now();
    if (_currentThread) Unload(*_currentThread);
    for (auto& [state, t] : _threads) {
        const int64_t at = t.status == ThreadStatus::Suspended && t.leftAt >= 0 ? t.leftAt : now;
        Load(t);
        CloseAbove(t, 0, at - t.pausedTicks);
    }
    _threads.clear();
    _current = nullptr;
    _currentThread = nullptr;
    _profiledNs += NowNs() - _runStartNs;
    _running = false;
    // The cache goes, and with it what kept its functions alive; the figures stay.
    _byAddress.Clear();
    luaL_unref(_main, LUA_REGISTRYINDEX, _pins);
    _pins = LUA_NOREF;
    // Other threads unhook themselves the next time they run: they may be gone by now.
    if (lua_gethook(_main) == Hook) lua_sethook(_main, nullptr, 0, 0);
    lua_rawgetp(_main, LUA_REGISTRYINDEX, &kProfilerKey);
    const bool ours = lua_touserdata(_main, -1) == this;
    lua_pop(_main, 1);
    if (ours) {
        lua_pushnil(_main);
        lua_rawsetp(_main, LUA_REGISTRYINDEX, &kProfilerKey);
    }
}

Profiler* Profiler::Of(lua_State* L) {
    // While a profile runs, the thread of its last event is the one its events come from.
    if (tLast && tLast->_current == L) return tLast;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kProfilerKey);
    auto* p = static_cast<Profiler*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return p;
}

void Profiler::Hook(lua_State* L, lua_Debug* ar) {
    Profiler* p = Of(L);
    if (!p || !p->_running) {
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    tLast = p;
    // Nothing but Lua's own errors may leave a hook; a failure of ours ends the profile.
    try {
        p->OnEvent(L, ar);
    } catch (const std::exception& e) {
        Log(std::string("LuaProfile: profiling stopped: ") + e.what());
        p->Stop();
    }
}

void Profiler::OnEvent(lua_State* L, lua_Debug* ar) {
    const int64_t now = TickClock::Get().Now();  // the one clock read of the event
    const bool isCall = ar->event == LUA_HOOKCALL || ar->event == LUA_HOOKTAILCALL;
    if (L != _current) SwitchTo(L, isCall, now);
    Thread& t = *_currentThread;
    const int64_t clock = now - t.pausedTicks;
    if (isCall)
        OnCall(L, ar, t, clock);
    else if (ar->event == LUA_HOOKRET)
        OnReturn(t, ar->i_ci, clock);
}

void Profiler::OnCall(lua_State* L, lua_Debug* ar, Thread& t, int64_t clock) {
    // The caller's frame must be the top one. Frames above it are over: the frame a tail call
    // replaces (it gets no return of its own), or frames an error unwound. A caller not on the
    // stack at all was entered before the profile began, and so was everything below it: every
    // frame on the stack is then over.
    lua_Debug caller;
    const void* callerCall = lua_getstack(L, 1, &caller) ? caller.i_ci : nullptr;
    if (t.frames.empty() || t.frames.back().call != callerCall) {
        size_t keep = t.frames.size();
        while (keep > 0 && t.frames[keep - 1].call != callerCall) --keep;
        CloseAbove(t, keep, clock);
    }

    lua_getinfo(L, "f", ar);
    const void* address = lua_topointer(L, -1);
    Func* const* cached = _byAddress.Find(address);
    Func* f = cached ? *cached : Identify(L, ar, address);
    if (f->runs != Runs::Nothing) HookCoroutineAbout(L, ar, f->runs);
    lua_pop(L, 1);
    if (f->name.empty() && f->nameTries < kNameTries && ar->event == LUA_HOOKCALL) {
        ++f->nameTries;
        if (lua_getinfo(L, "n", ar) && ar->name) f->name = ar->name;
    }
    ++f->calls;
    ++f->active;
    t.frames.push_back({f, ar->i_ci, clock, 0});
}

void Profiler::OnReturn(Thread& t, const void* call, int64_t clock) {
    // The top frame, unless an error unwound frames above the returning one. One not on the
    // stack at all was entered before the profile began.
    size_t i = t.frames.size();
    while (i > 0 && t.frames[i - 1].call != call) --i;
    if (i > 0) CloseAbove(t, i - 1, clock);
}

// Runs when events start coming from another Lua thread than the last ones.
void Profiler::SwitchTo(lua_State* L, bool isCall, int64_t now) {
    if (_threads.size() >= kMaxThreads && !_threads.count(L)) {
        // Suspended coroutines that were dropped without finishing would pile up; forget them
        // (one that does come back starts afresh).
        for (auto it = _threads.begin(); it != _threads.end();) {
            if (it->second.status == ThreadStatus::Suspended && it->first != _current)
                it = _threads.erase(it);
            else
                ++it;
        }
    }
    Thread* next = &_threads[L];
    if (_current) {
        Thread& prev = *_currentThread;
        Unload(prev);
        if (next->status == ThreadStatus::Resuming) {
            // Back in the resumer: the coroutine we were in yielded, or it is finished.
            if (lua_status(_current) == LUA_YIELD) {
                prev.status = ThreadStatus::Suspended;
                prev.leftAt = now;
            } else {
                _threads.erase(_current);
            }
        } else {
            prev.status = ThreadStatus::Resuming;
        }
    }
    if (next->status == ThreadStatus::Suspended) {
        if (next->leftAt >= 0) next->pausedTicks += now - next->leftAt;
        next->leftAt = -1;
        // A resumed coroutine first returns from its yield; one that starts with a call is new
        // (a thread at the address of one that is gone, say), and what we kept is not its.
        if (isCall) next->frames.clear();
    }
    next->status = ThreadStatus::Running;
    Load(*next);
    _current = L;
    _currentThread = next;
}

void Profiler::Load(const Thread& t) {
    for (const Frame& f : t.frames) ++f.func->active;
}

void Profiler::Unload(const Thread& t) {
    for (const Frame& f : t.frames) --f.func->active;
}

// The first sight of a function at this address; the function is on top of the stack.
Profiler::Func* Profiler::Identify(lua_State* L, lua_Debug* ar, const void* address) {
    lua_getinfo(L, "S", ar);
    Func* f = nullptr;
    if (ar->what[0] == 'C') {
        lua_CFunction fn = lua_tocfunction(L, -1);
        Func*& slot = _byC[fn];
        if (!slot) {
            _funcs.push_back(std::make_unique<Func>());
            slot = _funcs.back().get();
            slot->where = "[C]";
            if (fn && fn == _resume)
                slot->runs = Runs::Resume;
            else if (fn && fn == _wrapped)
                slot->runs = Runs::Wrapped;
        }
        f = slot;
    } else {
        std::string id = std::string(ar->source) + '\n' + std::to_string(ar->linedefined);
        Func*& slot = _bySource[id];
        if (!slot) {
            _funcs.push_back(std::make_unique<Func>());
            slot = _funcs.back().get();
            slot->where = ar->short_src;
            if (ar->what[0] == 'm') {
                slot->name = "main chunk";
            } else {
                slot->where += ':';
                slot->where += std::to_string(ar->linedefined);
            }
        }
        f = slot;
    }
    Pin(L);
    _byAddress.Set(address, f);
    return f;
}

// Keeps the function on top of the stack alive while it is cached, so that no other function
// is made at its address meanwhile. A full cache starts afresh, and lets its functions go.
void Profiler::Pin(lua_State* L) {
    if (_byAddress.size() >= kMaxCached) {
        _byAddress.Clear();
        luaL_unref(L, LUA_REGISTRYINDEX, _pins);
        lua_newtable(L);
        _pins = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, _pins);
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Hooks the coroutine that coroutine.resume, or the function coroutine.wrap made, is about to
// run: one made before Start has no hook of its own. The function is on top of the stack.
void Profiler::HookCoroutineAbout(lua_State* L, lua_Debug* ar, Runs runs) {
    if (runs == Runs::Resume) {
        if (lua_getlocal(L, ar, 1)) {
            SetHookIfNeeded(lua_tothread(L, -1), Hook);
            lua_pop(L, 1);
        }
    } else if (lua_getupvalue(L, -1, 1)) {
        SetHookIfNeeded(lua_tothread(L, -1), Hook);
        lua_pop(L, 1);
    }
}

// Closes the frames above the first `keep`, the top one first.
void Profiler::CloseAbove(Thread& t, size_t keep, int64_t clock) {
    while (t.frames.size() > keep) Close(t, clock);
}

void Profiler::Close(Thread& t, int64_t clock) {
    const Frame f = t.frames.back();
    t.frames.pop_back();
    const int64_t elapsed = std::max<int64_t>(0, clock - f.start);
    f.func->selfTicks += std::max<int64_t>(0, elapsed - f.childTicks);
    if (--f.func->active == 0) f.func->totalTicks += elapsed;
    if (!t.frames.empty()) t.frames.back().childTicks += elapsed;
}

void Profiler::AddUserData(const char* key, const char* value) {
    if (!key || !*key) return;
    std::string k = Clip(key, kMaxUserKeyBytes), v = Clip(value, kMaxUserValueBytes);
    for (auto& [ek, ev] : _userData)
        if (ek == k) {
            ev = std::move(v);
            return;
        }
    if (_userData.size() >= kMaxUserData) {
        Log("LuaProfile: AddUserData refused: " + std::to_string(kMaxUserData) + " keys are set already");
        return;
    }
    _userData.emplace_back(std::move(k), std::move(v));
}

int64_t Profiler::ProfileMs() const { return (_profiledNs + (_running ? NowNs() - _runStartNs : 0)) / 1000000; }

std::string Profiler::Report() const {
    std::vector<const Func*> rows;
    for (const auto& f : _funcs)
        if (f->calls) rows.push_back(f.get());
    std::sort(rows.begin(), rows.end(), [](const Func* a, const Func* b) {
        if (a->totalTicks != b->totalTicks) return a->totalTicks > b->totalTicks;
        if (a->selfTicks != b->selfTicks) return a->selfTicks > b->selfTicks;
        return a->where < b->where;
    });
    const double msPerTick = TickClock::Get().NsPerTick() / 1e6;
    std::string out = "Lua profile\n";
    out += "profiled: " + std::to_string(ProfileMs()) + " ms" + (_running ? " (still running)" : "") + "\n";
    for (const auto& [k, v] : _userData) out += "user data: " + k + " = " + v + "\n";
    char line[512];
    std::snprintf(line, sizeof line, "\n%-32s %10s %12s %12s  %s\n", "function", "calls", "total ms", "self ms",
                  "where");
    out += line;
    for (const Func* f : rows) {
        std::snprintf(line, sizeof line, "%-32.64s %10llu %12.3f %12.3f  %.200s\n",
                      f->name.empty() ? "?" : f->name.c_str(), static_cast<unsigned long long>(f->calls),
                      f->totalTicks * msPerTick, f->selfTicks * msPerTick, f->where.c_str());
        out += line;
    }
    return out;
}

bool Profiler::Save(const char* path) const {
    if (!path || !*path) {
        Log("LuaProfile: Save needs a file path");
        return false;
    }
    const std::string target = path, temp = target + ".tmp";
    const std::string text = Report();
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        Log("LuaProfile: Save cannot write " + temp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        Log("LuaProfile: Save failed writing " + target + ": " + std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace tolvane::profile
