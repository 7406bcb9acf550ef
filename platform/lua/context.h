// The binding layer's bookkeeping for one script state. Internal to the layer.
//
// The script server stores a pointer to its Context in the state's extra space, which Lua
// copies into every coroutine it makes; any lua_State of the server reaches it in one load.
// The layer works only on states made by a ScriptServer.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

namespace scriptbind::detail {

struct ClassInfo;

// What a registry reference needs of its state, shared by every reference so that a reference
// may outlive the server and be dropped on any thread. A reference dropped on the main thread
// is released at once; one dropped elsewhere is queued and released at the next main-thread
// point (a protected call, a new reference, or ScriptServer::ReleasePendingReferences).
class Anchor {
public:
    Anchor(lua_State* main);
    // The main state, or null once the server has closed it.
    lua_State* main() const { return _main.load(std::memory_order_acquire); }
    bool OnMainThread() const { return std::this_thread::get_id() == _mainThread; }

    void Release(int ref);
    void ReleasePending() {
        if (_hasPending.load(std::memory_order_acquire)) ReleaseQueued();
    }
    // Called by the server before it closes the state: later releases do nothing.
    void Close();

private:
    void ReleaseQueued();
    std::atomic<lua_State*> _main;
    std::thread::id _mainThread;
    std::mutex _mutex;
    std::vector<int> _pending;
    std::atomic<bool> _hasPending{false};
};

struct Context {
    lua_State* main = nullptr;
    std::shared_ptr<Anchor> anchor;
    int errorHandlerRef = LUA_NOREF;
    int objectCacheRef = LUA_NOREF;  // weak-valued: engine object address -> its userdata
    int singletonRef = LUA_NOREF;    // strong: singleton address -> its one userdata
    int nativeCallableMeta = LUA_NOREF;
    bool inErrorHook = false;
    std::vector<std::unique_ptr<ClassInfo>> classes;  // by type slot; null where unknown
    std::unordered_map<std::type_index, ClassInfo*> byType;

    Context();
    ~Context();
};

inline Context& ContextOf(lua_State* L) { return **static_cast<Context**>(lua_getextraspace(L)); }

// A small number per C++ type, the index of its ClassInfo in Context::classes.
int NextTypeSlot();
template <class T>
int TypeSlot() {
    static const int slot = NextTypeSlot();
    return slot;
}

}  // namespace scriptbind::detail
