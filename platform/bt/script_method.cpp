/*
 * Wraps a Lua function as a Method for behaviour trees: the agent goes in as the first argument,
 * the values follow, and one result comes back as a Value. A failed call gives {false, nullopt}
 * instead of throwing, and the Lua stack returns to its starting height.
 */
#include <lauxlib.h>

#include "platform/bt/bind_support.h"
#include "platform/engine/log.h"
#include "platform/lua/script_server.h"

namespace engine::bt {

Method ScriptMethod(scriptbind::FunctionRef function, std::string name) {
    return [function = std::move(function), name = std::move(name)](Agent& agent,
                                                                    const std::vector<Value>& args) -> MethodResult {
        lua_State* L = function.State();
        if (!L) {
            engine::Debug::LogError("bt: script method '" + name + "' was called after its script server closed");
            return {false, std::nullopt};
        }
        int top = lua_gettop(L);
        try {
            // Room for the function, the agent and the arguments, plus one spare slot: two
            // arguments ask for 5.
            if (!lua_checkstack(L, static_cast<int>(args.size()) + 3))
                throw std::runtime_error("no stack space for the arguments");
            function.Push(L);
            scriptbind::Push(L, agent.shared_from_this());
            for (const Value& a : args) scriptbind::Push(L, a);
            if (!scriptbind::PCall(L, static_cast<int>(args.size()) + 1, 1)) {  // logged by the error function
                lua_settop(L, top);
                return {false, std::nullopt};
            }
            MethodResult result;
            // Nil leaves the value unset, so a function that returns nothing is not a conversion
            // error.
            if (!lua_isnil(L, -1)) result.value = scriptbind::Get<Value>(L, -1);
            lua_settop(L, top);
            return result;
        } catch (const std::exception& e) {
            // Drops whatever was pushed before the throw.
            lua_settop(L, top);
            engine::Debug::LogError("bt: script method '" + name + "': " + e.what());
            return {false, std::nullopt};
        }
    };
}

}  // namespace engine::bt
