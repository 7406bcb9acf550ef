/*
 * Gives registry references back to Lua from whichever thread drops them. The main thread unrefs
 * directly; other threads only queue the number under the mutex, since a Lua state is not
 * thread-safe. Close clears the state pointer, which ends both paths.
 */
#include "platform/lua/context.h"

#include <lauxlib.h>

#include "platform/lua/object.h"

namespace scriptbind::detail {

Anchor::Anchor(lua_State* main) : _main(main), _mainThread(std::this_thread::get_id()) {}

void Anchor::Release(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (OnMainThread()) {
        if (lua_State* L = main()) luaL_unref(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    std::lock_guard lock(_mutex);
    // Checked under the lock that Close also takes, so nothing joins the queue once Close has
    // emptied it.
    if (!main()) return;
    _pending.push_back(ref);
    _hasPending.store(true, std::memory_order_release);
}

void Anchor::ReleaseQueued() {
    std::vector<int> refs;
    {
        std::lock_guard lock(_mutex);
        refs.swap(_pending);
        _hasPending.store(false, std::memory_order_relaxed);
    }
    lua_State* L = main();
    if (!L) return;
    for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void Anchor::Close() {
    std::lock_guard lock(_mutex);
    _main.store(nullptr, std::memory_order_release);
    _pending.clear();
    _hasPending.store(false, std::memory_order_relaxed);
}

Context::Context() = default;
// Destroying the unique_ptrs in classes needs the full ClassInfo, which the header only
// forward-declares.
Context::~Context() = default;

int NextTypeSlot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace scriptbind::detail
