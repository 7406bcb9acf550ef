#include "native/tolvane/lua_profiler.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "native/tolvane/log.h"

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

int64_t Profiler::Now() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - _epoch).count();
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

    _funcs.clear();
    _byC.clear();
    _byPointer.clear();
    _bySource.clear();
    _threads.clear();
    _current = nullptr;
    _currentThread = nullptr;
    _profiledNs = 0;

    lua_pushlightuserdata(L, this);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kProfilerKey);
    _running = true;
    _runStart = Now();
    lua_sethook(_main, Hook, kHookMask, 0);
    if (L != _main) lua_sethook(L, Hook, kHookMask, 0);
    return true;
}

void Profiler::Stop() {
    if (!_running) return;
    const int64_t now = Now();
    for (auto& [state, t] : _threads) {
        const int64_t at = t.status == ThreadStatus::Suspended && t.leftAt >= 0 ? t.leftAt : now;
        Finish(t, at - t.pausedNs);
    }
    _threads.clear();
    _current = nullptr;
    _currentThread = nullptr;
    _profiledNs += now - _runStart;
    _running = false;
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

void Profiler::Hook(lua_State* L, lua_Debug* ar) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kProfilerKey);
    auto* p = static_cast<Profiler*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!p || !p->_running) {
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    // Nothing but Lua's own errors may leave a hook; a failure of ours ends the profile.
    try {
        p->OnEvent(L, ar);
    } catch (const std::exception& e) {
        Log(std::string("LuaProfile: profiling stopped: ") + e.what());
        p->Stop();
    }
}

void Profiler::OnEvent(lua_State* L, lua_Debug* ar) {
    const int64_t now = Now();
    const bool isCall = ar->event == LUA_HOOKCALL || ar->event == LUA_HOOKTAILCALL;
    if (L != _current) SwitchTo(L, isCall, now);
    Thread& t = *_currentThread;
    const int64_t clock = now - t.pausedNs;
    Func* f = Identify(L, ar, isCall);
    switch (ar->event) {
    case LUA_HOOKTAILCALL:
        // The caller's frame is reused: it ends here, and no return of its own will come.
        if (!t.frames.empty()) {
            Frame top = t.frames.back();
            t.frames.pop_back();
            Close(t, top, clock);
        }
        [[fallthrough]];
    case LUA_HOOKCALL:
        ++f->calls;
        ++f->active;
        t.frames.push_back({f, clock, 0});
        break;
    case LUA_HOOKRET: {
        // The returning function is the top frame unless an error unwound frames above it.
        // One not on the stack at all was entered before the profile began.
        size_t i = t.frames.size();
        while (i > 0 && t.frames[i - 1].func != f) --i;
        if (i == 0) break;
        while (t.frames.size() >= i) {
            Frame top = t.frames.back();
            t.frames.pop_back();
            Close(t, top, clock);
        }
        break;
    }
    default:
        break;
    }
}

// Runs when events start coming from another Lua thread than the last ones.
void Profiler::SwitchTo(lua_State* L, bool isCall, int64_t now) {
    if (_threads.size() >= kMaxThreads && !_threads.count(L)) {
        // Suspended coroutines that were dropped without finishing would pile up; forget them
        // (one that does come back starts afresh).
        for (auto it = _threads.begin(); it != _threads.end();) {
            if (it->second.status == ThreadStatus::Suspended && it->first != _current) {
                Discard(it->second);
                it = _threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    Thread* next = &_threads[L];
    if (_current) {
        Thread& prev = *_currentThread;
        if (next->status == ThreadStatus::Resuming) {
            // Back in the resumer: the coroutine we were in yielded, or it is finished.
            if (lua_status(_current) == LUA_YIELD) {
                prev.status = ThreadStatus::Suspended;
                prev.leftAt = now;
            } else {
                Discard(prev);
                _threads.erase(_current);
            }
        } else {
            prev.status = ThreadStatus::Resuming;
        }
    }
    if (next->status == ThreadStatus::Suspended) {
        if (next->leftAt >= 0) next->pausedNs += now - next->leftAt;
        next->leftAt = -1;
        // A resumed coroutine first returns from its yield; one that starts with a call is new
        // (a thread at the address of one that is gone, say), and what we kept is not its.
        if (isCall) Discard(*next);
    }
    next->status = ThreadStatus::Running;
    _current = L;
    _currentThread = next;
}

Profiler::Func* Profiler::Identify(lua_State* L, lua_Debug* ar, bool isCall) {
    lua_getinfo(L, "Sf", ar);
    Func* f = nullptr;
    if (ar->what[0] == 'C') {
        lua_CFunction fn = lua_tocfunction(L, -1);
        if (isCall && fn && (fn == _resume || fn == _wrapped)) HookCoroutineAbout(L, ar, fn);
        Func*& slot = _byC[fn];
        if (!slot) {
            _funcs.push_back(std::make_unique<Func>());
            slot = _funcs.back().get();
            slot->where = "[C]";
        }
        f = slot;
    } else {
        const LuaKey key{ar->source, ar->linedefined};
        auto it = _byPointer.find(key);
        // A chunk name's address is only a hint: a chunk collected since may have left it to
        // another, so the text decides.
        if (it != _byPointer.end() && it->second->line == ar->linedefined &&
            std::strcmp(it->second->source.c_str(), ar->source) == 0) {
            f = it->second;
        } else {
            std::string id = std::string(ar->source) + '\n' + std::to_string(ar->linedefined);
            Func*& slot = _bySource[id];
            if (!slot) {
                _funcs.push_back(std::make_unique<Func>());
                slot = _funcs.back().get();
                slot->source = ar->source;
                slot->line = ar->linedefined;
                slot->where = ar->short_src;
                if (ar->what[0] == 'm') {
                    slot->name = "main chunk";
                } else {
                    slot->where += ':';
                    slot->where += std::to_string(ar->linedefined);
                }
            }
            f = slot;
            _byPointer[key] = f;
        }
    }
    lua_pop(L, 1);
    if (f->name.empty() && ar->event == LUA_HOOKCALL && f->nameTries < kNameTries) {
        ++f->nameTries;
        if (lua_getinfo(L, "n", ar) && ar->name) f->name = ar->name;
    }
    return f;
}

// Hooks the coroutine that coroutine.resume, or the function coroutine.wrap made, is about to
// run: one made before Start has no hook of its own. The function is on top of the stack.
void Profiler::HookCoroutineAbout(lua_State* L, lua_Debug* ar, lua_CFunction fn) {
    if (fn == _resume) {
        if (lua_getlocal(L, ar, 1)) {
            SetHookIfNeeded(lua_tothread(L, -1), Hook);
            lua_pop(L, 1);
        }
    } else if (lua_getupvalue(L, -1, 1)) {
        SetHookIfNeeded(lua_tothread(L, -1), Hook);
        lua_pop(L, 1);
    }
}

void Profiler::Close(Thread& t, const Frame& f, int64_t clock) {
    const int64_t elapsed = std::max<int64_t>(0, clock - f.start);
    f.func->selfNs += std::max<int64_t>(0, elapsed - f.childNs);
    if (--f.func->active == 0) f.func->totalNs += elapsed;
    if (!t.frames.empty()) t.frames.back().childNs += elapsed;
}

void Profiler::Finish(Thread& t, int64_t clock) {
    while (!t.frames.empty()) {
        Frame top = t.frames.back();
        t.frames.pop_back();
        Close(t, top, clock);
    }
}

void Profiler::Discard(Thread& t) {
    for (const Frame& f : t.frames) --f.func->active;
    t.frames.clear();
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

int64_t Profiler::ProfileMs() const { return (_profiledNs + (_running ? Now() - _runStart : 0)) / 1000000; }

std::string Profiler::Report() const {
    std::vector<const Func*> rows;
    for (const auto& f : _funcs)
        if (f->calls) rows.push_back(f.get());
    std::sort(rows.begin(), rows.end(), [](const Func* a, const Func* b) {
        if (a->totalNs != b->totalNs) return a->totalNs > b->totalNs;
        if (a->selfNs != b->selfNs) return a->selfNs > b->selfNs;
        return a->where < b->where;
    });
    std::string out = "Lua profile\n";
    out += "profiled: " + std::to_string(ProfileMs()) + " ms" + (_running ? " (still running)" : "") + "\n";
    for (const auto& [k, v] : _userData) out += "user data: " + k + " = " + v + "\n";
    char line[512];
    std::snprintf(line, sizeof line, "\n%-32s %10s %12s %12s  %s\n", "function", "calls", "total ms", "self ms", "where");
    out += line;
    for (const Func* f : rows) {
        std::snprintf(line, sizeof line, "%-32.64s %10llu %12.3f %12.3f  %.200s\n", f->name.empty() ? "?" : f->name.c_str(),
                      static_cast<unsigned long long>(f->calls), f->totalNs / 1e6, f->selfNs / 1e6, f->where.c_str());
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
