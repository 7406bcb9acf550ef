// What the engine's registration functions share. Internal to the registration lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lua/class.h"
#include "platform/lua/reference.h"
#include "platform/lua_engine/component_types.h"
#include "platform/ui/ui_event.h"

namespace engine::script {

// Declares a component class to scripts and names it for GetComponent and AddComponent.
template <class T, class Base = void>
scriptbind::Class<T, Base> ComponentClass(lua_State* L, std::string_view scriptName) {
    RegisterComponentType<T>(std::string(scriptName));
    return scriptbind::Class<T, Base>(L, scriptName);
}

// A script's integer as an enumeration whose values run from 0 to `last`; raises scriptbind::Error
// naming `what` for any other.
template <class E>
E EnumArg(lua_Integer value, E last, const char* what) {
    if (value < 0 || value > static_cast<lua_Integer>(last))
        throw scriptbind::Error(std::string(what) + " " + std::to_string(value) + " is not one of 0 to " +
                                std::to_string(static_cast<int>(last)));
    return static_cast<E>(value);
}

// A property setter that refuses values outside the enumeration.
template <class C, class E>
auto EnumSetter(void (C::*set)(E), E last, const char* what) {
    return [set, last, what](C* self, lua_Integer v) { (self->*set)(EnumArg(v, last, what)); };
}

// A script function as the listener of a UI event; the event holds it until it is removed or
// its control is destroyed. Gives the listener's id.
template <class... Args>
uint64_t AddScriptListener(ui::UIEvent<Args...>& event, const scriptbind::FunctionRef& fn) {
    if (!fn) throw scriptbind::Error("a listener must be a function");
    return event.AddListener([fn](Args... args) { fn.Call(args...); });
}

// Pushes the value at a dotted path from the globals (nil when a part is missing).
void PushPath(lua_State* L, std::string_view dotted);

// Gives value tables of T the metatable made of the class table at `className`: its functions
// serve as methods (v:Magnitude()), and the functions named "__add", "__eq", ... in it as the
// metamethods of the same names.
void MakeValueMetatable(lua_State* L, std::string_view className);  // pushes it
template <class T>
void InstallValueMetatable(lua_State* L, std::string_view className) {
    MakeValueMetatable(L, className);
    scriptbind::SetValueMetatable<T>(L);
}

// The application's overrides of the class's functions (overrides.h), each registered in place
// of the plain function of its name; call it after the plain functions are declared.
std::vector<std::pair<std::string, lua_CFunction>> OverridesOf(std::string_view className);
template <class C>
C& ApplyOverrides(C& cls, std::string_view className) {
    for (auto& [name, f] : OverridesOf(className)) cls.RawFunction(name, f);
    return cls;
}

}  // namespace engine::script
