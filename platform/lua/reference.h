// Script values held by C++: registry references (luaL_ref).
//
// A reference keeps its value alive while C++ holds it; copies share one registry slot. The
// slot is released on the main thread: a reference dropped there goes at once, one dropped on
// any other thread is queued and released at the next main-thread point (a call through a
// FunctionRef, a new reference, ScriptServer::ReleasePendingReferences). A reference that
// outlives its script server reads as empty. Everything else here is main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <lua.h>

#include "platform/engine/log.h"
#include "platform/lua/context.h"
#include "platform/lua/stack.h"

namespace scriptbind {

class Value;

// Pushes the layer's error function, the message handler of every protected call it makes.
void PushErrorHandler(lua_State* L);

namespace detail {
struct RefCell {
    std::shared_ptr<Anchor> anchor;
    int ref;
    RefCell(std::shared_ptr<Anchor> a, int r) : anchor(std::move(a)), ref(r) {}
    ~RefCell() { anchor->Release(ref); }
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;
};

// Restores the stack top when a C++ scope ends, however it ends.
class StackRestore {
public:
    explicit StackRestore(lua_State* L) : _L(L), _top(lua_gettop(L)) {}
    ~StackRestore() { lua_settop(_L, _top); }
    StackRestore(const StackRestore&) = delete;
    StackRestore& operator=(const StackRestore&) = delete;

private:
    lua_State* _L;
    int _top;
};

// lua_pcall with the error function at `handler`. Errors that skip the error function (memory,
// a failing message handler) are logged here, so every failure is reported once.
bool CallWithHandler(lua_State* L, int handler, int nargs, int nresults);

// The main state of a live reference on the main thread; otherwise logs why not and gives null.
// Releases the references queued by other threads first.
lua_State* StateForUseSlow(const RefCell* cell, const char* what);
inline lua_State* StateForUse(const RefCell* cell, const char* what) {
    if (!cell) return nullptr;
    Anchor& anchor = *cell->anchor;
    lua_State* L = anchor.main();
    if (L && anchor.OnMainThread()) {
        anchor.ReleasePending();
        return L;
    }
    return StateForUseSlow(cell, what);
}
}  // namespace detail

// Any script value.
class Reference {
public:
    Reference() = default;
    // A reference to the value at `index`; nil gives an empty reference.
    static Reference FromStack(lua_State* L, int index);

    // Holds a value, and its script server is still open.
    explicit operator bool() const { return _cell && _cell->anchor->main(); }
    // The integer registry reference that native code may use with lua_rawgeti, or LUA_NOREF.
    int RegistryRef() const { return _cell ? _cell->ref : LUA_NOREF; }
    // The main state of the reference's server, or null.
    lua_State* State() const { return _cell ? _cell->anchor->main() : nullptr; }
    // Pushes the value (nil when empty). `L` must belong to the same server.
    void Push(lua_State* L) const;
    // The same registry slot (copies of one reference).
    bool operator==(const Reference& other) const { return _cell == other._cell; }

protected:
    explicit Reference(std::shared_ptr<const detail::RefCell> cell) : _cell(std::move(cell)) {}
    static std::shared_ptr<const detail::RefCell> MakeCell(lua_State* L, int index);
    std::shared_ptr<const detail::RefCell> _cell;
};

// A script table. Access is raw: no metamethod runs, so no script code runs unprotected.
class TableRef : public Reference {
public:
    TableRef() = default;
    // The table at `index`; raises Error when the value is no table.
    static TableRef FromStack(lua_State* L, int index);
    // A new empty table.
    static TableRef Create(lua_State* L);

    // The value at `key` converted to T, or none when absent or of another type.
    template <class T, class K>
    std::optional<T> Find(const K& key) const;
    // The value at `key` converted to T; raises Error when absent or of another type.
    template <class T, class K>
    T Get(const K& key) const;
    template <class K, class V>
    void Set(const K& key, const V& value) const;
    // The border Lua's # operator gives without metamethods.
    size_t Length() const;

private:
    using Reference::Reference;
    template <class K>
    void PushField(lua_State* L, const K& key) const;
};

// What a call through a FunctionRef gives: for void, whether it ran without error; otherwise
// the first result converted, or none when the call failed or the result did not convert.
template <class R>
using CallResult = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

// A script function, called through a protected call with the layer's error function: a
// script error is logged with its traceback, passed to the error hook, and reported by the
// result; it never reaches the caller as an exception.
class FunctionRef : public Reference {
public:
    FunctionRef() = default;
    // The function at `index`; raises Error when the value is no function.
    static FunctionRef FromStack(lua_State* L, int index);

    template <class R = void, class... A>
    CallResult<R> Call(const A&... args) const;
    // Every result, or none when the call failed.
    template <class... A>
    std::optional<std::vector<Value>> CallForResults(const A&... args) const;

private:
    using Reference::Reference;
    // Pushes the error function, the function and the arguments; gives the error function's
    // index, or 0 when the call cannot be made (logged).
    template <class... A>
    int Prepare(lua_State* L, const A&... args) const;
};

// ---- implementation

template <class K>
void TableRef::PushField(lua_State* L, const K& key) const {
    luaL_checkstack(L, 3, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _cell->ref);
    scriptbind::Push(L, key);
    lua_rawget(L, -2);
}

template <class T, class K>
std::optional<T> TableRef::Find(const K& key) const {
    lua_State* L = detail::StateForUse(_cell.get(), "table");
    if (!L) return std::nullopt;
    detail::StackRestore restore(L);
    PushField(L, key);
    if (lua_isnil(L, -1) || Converter<T>::Match(L, -1) == kNoMatch) return std::nullopt;
    try {
        return scriptbind::Get<T>(L, -1);
    } catch (const ArgumentError&) {
        return std::nullopt;  // matched by type, but out of range or of the wrong elements
    }
}

template <class T, class K>
T TableRef::Get(const K& key) const {
    lua_State* L = detail::StateForUse(_cell.get(), "table");
    if (!L)
        throw Error(_cell ? "a script table was used after its server closed or off the main thread"
                          : "an empty table reference was read");
    detail::StackRestore restore(L);
    PushField(L, key);
    try {
        return scriptbind::Get<T>(L, -1);
    } catch (const ArgumentError& e) {
        throw Error("table field: " + e.problem());
    }
}

template <class K, class V>
void TableRef::Set(const K& key, const V& value) const {
    lua_State* L = detail::StateForUse(_cell.get(), "table");
    if (!L) return;
    detail::StackRestore restore(L);
    luaL_checkstack(L, 3, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _cell->ref);
    scriptbind::Push(L, key);
    scriptbind::Push(L, value);
    lua_rawset(L, -3);
}

template <class... A>
int FunctionRef::Prepare(lua_State* L, const A&... args) const {
    if (!lua_checkstack(L, 2 + static_cast<int>(sizeof...(A)))) {
        engine::Debug::LogError("scriptbind: no stack space to call a script function");
        return 0;
    }
    PushErrorHandler(L);
    int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, _cell->ref);
    try {
        (scriptbind::Push(L, args), ...);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("scriptbind: cannot pass an argument to a script function: ") + e.what());
        return 0;
    }
    return handler;
}

template <class R, class... A>
CallResult<R> FunctionRef::Call(const A&... args) const {
    lua_State* L = detail::StateForUse(_cell.get(), "function");
    if (!L) return CallResult<R>{};
    detail::StackRestore restore(L);
    int handler = Prepare(L, args...);
    if (!handler) return CallResult<R>{};
    if (!detail::CallWithHandler(L, handler, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1))
        return CallResult<R>{};
    if constexpr (std::is_void_v<R>) {
        return true;
    } else {
        try {
            return scriptbind::Get<R>(L, -1);
        } catch (const ArgumentError& e) {
            engine::Debug::LogError("scriptbind: result of a script function: " + e.problem());
            return std::nullopt;
        }
    }
}

template <>
struct Stack<Reference> {
    static void Push(lua_State* L, const Reference& r) { r.Push(L); }
    static Reference Get(lua_State* L, int index) { return Reference::FromStack(L, index); }
    static int Match(lua_State*, int) { return kConvertible; }
};

template <>
struct Stack<TableRef> {
    static void Push(lua_State* L, const TableRef& r) { r.Push(L); }
    static TableRef Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return TableRef();
        if (lua_type(L, index) != LUA_TTABLE) ThrowTypeMismatch(L, index, "table");
        return TableRef::FromStack(L, index);
    }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) == LUA_TTABLE) return kExact;
        return lua_isnoneornil(L, index) ? kConvertible : kNoMatch;
    }
};

template <>
struct Stack<FunctionRef> {
    static void Push(lua_State* L, const FunctionRef& r) { r.Push(L); }
    static FunctionRef Get(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return FunctionRef();
        if (lua_type(L, index) != LUA_TFUNCTION) ThrowTypeMismatch(L, index, "function");
        return FunctionRef::FromStack(L, index);
    }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) == LUA_TFUNCTION) return kExact;
        return lua_isnoneornil(L, index) ? kConvertible : kNoMatch;
    }
};

}  // namespace scriptbind
