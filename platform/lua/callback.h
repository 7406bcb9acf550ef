// A callable that is either a script function or a native function, for the components that
// call back into whoever set them (UI listeners, camera hooks). Scripts set one by assigning a
// function (or nil to clear it); native code, such as the start-up screens, sets a lambda.
//
// Calling a script callback runs a protected call: a script error is logged with its traceback
// and passed to the error hook, and the call then gives a default R. A native callback is
// called as it is; its exceptions reach the caller.
#pragma once

#include <functional>
#include <utility>

#include "platform/lua/function.h"
#include "platform/lua/reference.h"
#include "platform/lua/stack.h"

namespace scriptbind {

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    Callback(FunctionRef script) : _script(std::move(script)) {}
    template <class F>
    requires std::is_invocable_r_v<R, F&, A...> Callback(F native) : _native(std::move(native)) {}

    explicit operator bool() const { return static_cast<bool>(_script) || static_cast<bool>(_native); }
    bool IsScript() const { return static_cast<bool>(_script); }
    const FunctionRef& script() const { return _script; }
    const std::function<R(A...)>& native() const { return _native; }

    R operator()(A... args) const {
        if (_native) return _native(std::forward<A>(args)...);
        if constexpr (std::is_void_v<R>) {
            if (_script) _script.Call(args...);
        } else {
            if (_script)
                if (auto r = _script.template Call<R>(args...)) return std::move(*r);
            return R{};
        }
    }

private:
    FunctionRef _script;
    std::function<R(A...)> _native;
};

template <class R, class... A>
struct Stack<Callback<R(A...)>> {
    static void Push(lua_State* L, const Callback<R(A...)>& cb) {
        if (cb.IsScript())
            cb.script().Push(L);
        else if (cb.native())
            detail::PushOwnedFunction(L, cb.native());
        else
            lua_pushnil(L);
    }
    static Callback<R(A...)> Get(lua_State* L, int index) {
        return Callback<R(A...)>(Stack<FunctionRef>::Get(L, index));
    }
    static int Match(lua_State* L, int index) { return Stack<FunctionRef>::Match(L, index); }
};

}  // namespace scriptbind
