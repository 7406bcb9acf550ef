// What the runtime's script bindings share: values across the boundary, enumerations as
// classes, script functions as agent methods, and the registrars of each group of classes.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/bt/agent.h"
#include "platform/bt/enum_names.h"
#include "platform/bt/value.h"
#include "platform/lua/class.h"
#include "platform/lua/reference.h"

namespace scriptbind {

// A Value is a boolean, a number or a string to scripts. Integers arrive as Int64 and numbers
// with a fraction as Double; typed code converts them with ConvertTo.
template <>
struct Stack<engine::bt::Value> {
    static void Push(lua_State* L, const engine::bt::Value& v) {
        std::visit([L](const auto& x) { scriptbind::Push(L, x); }, v);
    }
    static engine::bt::Value Get(lua_State* L, int index) {
        switch (lua_type(L, index)) {
            case LUA_TBOOLEAN: return engine::bt::Value(static_cast<bool>(lua_toboolean(L, index)));
            case LUA_TNUMBER:
                if (lua_isinteger(L, index)) return engine::bt::Value(static_cast<int64_t>(lua_tointeger(L, index)));
                return engine::bt::Value(static_cast<double>(lua_tonumber(L, index)));
            case LUA_TSTRING: return engine::bt::Value(Stack<std::string>::Get(L, index));
            default: ThrowTypeMismatch(L, index, "boolean, number or string");
        }
    }
    static int Match(lua_State* L, int index) {
        int t = lua_type(L, index);
        return t == LUA_TBOOLEAN || t == LUA_TNUMBER || t == LUA_TSTRING ? kExact : kNoMatch;
    }
};

}  // namespace scriptbind

namespace engine::bt {

// An enumeration as a class of read-only values: bt.Status.Running, and bt.Status.Name(3).
template <class E>
void RegisterEnum(lua_State* L, const std::string& name) {
    scriptbind::Class<E> cls(L, name);
    for (size_t i = 0; i < EnumCount<E>(); ++i) {
        E value = static_cast<E>(i);
        cls.StaticProperty(EnumNames<E>::kNames[i], [value] { return value; });
    }
    cls.Function("Name", [](E value) { return std::string(NameOf(value)); });
}

// An agent method served by a script function, called as fn(agent, args...). Its first result
// is the method's value (nil for none). A script error (logged with its traceback by the
// binding layer) or a result that is no value makes the call fail. Main thread only.
Method ScriptMethod(scriptbind::FunctionRef function, std::string name);

// Turns a false result with its error into a script error.
inline void Require(bool ok, const std::string& error) {
    if (!ok) throw std::runtime_error(error);
}

// One class for scripts: its script name and the function that registers it.
struct ClassEntry {
    std::string name;
    std::function<void(lua_State* L)> registrar;
};
using ClassList = std::vector<ClassEntry>;

// The classes of each group, appended in their registry order (registry.h).
void AddEnumClasses(ClassList& list);
void AddAgentClasses(ClassList& list);
void AddValueClasses(ClassList& list);
void AddNodeClasses(ClassList& list);
void AddTaskClasses(ClassList& list);
void AddWorkspaceClasses(ClassList& list);

// Appends the class `name` made by `registrar(L, name)`.
template <class F>
void Add(ClassList& list, std::string name, F registrar) {
    list.push_back({name, [name, registrar](lua_State* L) { registrar(L, name); }});
}

}  // namespace engine::bt
