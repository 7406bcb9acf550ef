/*
 * Converts a Lua table into the JSON that BuildTree reads and passes it to the workspace.
 * TableReader walks the table recursively: scalars are copied, tables become lists or objects, and
 * a function is appended to a vector and leaves only its index in the JSON. The JSON therefore has
 * meaning only together with that vector, and LoadDefinitionTable hands both on. When a read
 * throws, values are left on the Lua stack, and ReadDefinitionTable puts the top back.
 */
#include "platform/bt/lua_definition.h"

#include <lauxlib.h>

#include "platform/bt/bind_support.h"
#include "platform/bt/loader.h"
#include "platform/bt/workspace.h"

namespace engine::bt {

namespace {

using json = nlohmann::json;

class TableReader {
public:
    // Keeps a reference to the vector, which must outlive the reader.
    TableReader(lua_State* L, int maxNesting, std::vector<Method>& functions)
        : _L(L), _maxNesting(maxNesting), _functions(functions) {}

    json Read(int index, const std::string& path) {
        switch (lua_type(_L, index)) {
            case LUA_TBOOLEAN: return static_cast<bool>(lua_toboolean(_L, index));
            case LUA_TNUMBER:
                // Keeps Lua's two kinds of number apart: 3 becomes an integer and 3.0 a double.
                if (lua_isinteger(_L, index)) return static_cast<int64_t>(lua_tointeger(_L, index));
                return static_cast<double>(lua_tonumber(_L, index));
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(_L, index, &len);
                // Built with the length, so a text with zero bytes inside is kept whole.
                return std::string(s, len);
            }
            case LUA_TFUNCTION: {
                // The size before the append is the new entry's index, so the first function gets
                // 0.
                size_t n = _functions.size();
                _functions.push_back(ScriptMethod(scriptbind::FunctionRef::FromStack(_L, index), "function"));
                return json{{kFunctionKey, n}};
            }
            case LUA_TTABLE: return Table(index, path);
            default:
                throw LoadError(LoadResult::BadField, Where(path) + "a " + std::string(luaL_typename(_L, index)) +
                                                          " cannot be part of a definition");
        }
    }

private:
    static std::string Where(const std::string& path) { return path.empty() ? "" : path + ": "; }

    json Table(int index, const std::string& path) {
        // A relative index such as -1 would point elsewhere after the first push, so it is made
        // absolute.
        index = lua_absindex(_L, index);
        const void* self = lua_topointer(_L, index);
        // Only the tables on the way down to this one are in the list, so two siblings may share a
        // table; only one that contains itself is refused.
        for (const void* open : _open)
            if (open == self) throw LoadError(LoadResult::Cycle, Where(path) + "the table contains itself");
        // With a limit of 3, three nested tables pass and the fourth is refused.
        if (static_cast<int>(_open.size()) >= _maxNesting)
            throw LoadError(LoadResult::TooDeep, Where(path) + "the definition nests deeper than " +
                                                     std::to_string(_maxNesting) + " levels");
        luaL_checkstack(_L, 4, nullptr);  // key, value and a copy of a function
        // Paired with the pop below, so that the list's length is the current nesting.
        _open.push_back(self);
        json out = IsList(index) ? List(index, path) : Object(index, path);
        _open.pop_back();
        return out;
    }

    // A table whose keys are exactly 1..n; an empty table counts as a list.
    bool IsList(int index) {
        size_t count = 0;
        bool integers = true;
        lua_pushnil(_L);
        while (lua_next(_L, index)) {
            // Drops the value and leaves the key on top, where lua_next needs it and the integer
            // test reads it.
            lua_pop(_L, 1);
            ++count;
            integers = integers && lua_isinteger(_L, -1);
        }
        // {"a", "b"} has 2 integer keys and length 2, so it is a list. Keys 0 and 1 give 2 keys
        // but length 1, so it goes to Object, which refuses them.
        return integers && count == lua_rawlen(_L, index);
    }

    json List(int index, const std::string& path) {
        json out = json::array();
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(_L, index));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(_L, index, i);
            // Paths count from 0 as in JSON, so Lua's element 1 is shown as [0].
            out.push_back(Read(-1, path + "[" + std::to_string(i - 1) + "]"));
            lua_pop(_L, 1);
        }
        return out;
    }

    json Object(int index, const std::string& path) {
        json out = json::object();
        lua_pushnil(_L);
        while (lua_next(_L, index)) {
            if (lua_type(_L, -2) != LUA_TSTRING) {
                lua_pop(_L, 2);
                throw LoadError(LoadResult::BadField,
                                Where(path) + "a table mixes a list with named fields, or has keys that are not names");
            }
            size_t len = 0;
            const char* text = lua_tolstring(_L, -2, &len);  // a string already: lua_next is not upset
            std::string key(text, len);
            // The value is on top and the key below it; popping only the value keeps the key for
            // the next step.
            out[key] = Read(-1, path.empty() ? key : path + "." + key);
            lua_pop(_L, 1);
        }
        return out;
    }

    lua_State* _L;
    int _maxNesting;
    std::vector<Method>& _functions;
    std::vector<const void*> _open;
};

}  // namespace

nlohmann::json ReadDefinitionTable(lua_State* L, int index, int maxNesting, std::vector<Method>& functions) {
    int top = lua_gettop(L);
    try {
        // Functions found before a failure stay in the caller's vector.
        json out = TableReader(L, maxNesting, functions).Read(index, "");
        lua_settop(L, top);
        return out;
    } catch (const LoadError&) {
        lua_settop(L, top);
        throw;
    }
}

LoadResult LoadDefinitionTable(Workspace& workspace, const scriptbind::TableRef& table, std::string& error) {
    lua_State* L = table.State();
    if (!L || !table) {
        error = "no definition table given";
        return LoadResult::BadField;
    }
    std::vector<Method> functions;
    json definition;
    try {
        table.Push(L);
        // Tables nest faster than nodes, as a child adds both its list and its own table, so the
        // node limit goes through MaxNesting.
        definition = ReadDefinitionTable(L, -1, MaxNesting(workspace.config().maxDepth), functions);
        lua_pop(L, 1);
    } catch (const LoadError& e) {
        // ReadDefinitionTable has already put the stack back to where it was after Push, so one
        // pop removes the table on either path.
        lua_pop(L, 1);
        error = std::string("definition table: ") + e.what();
        return e.result();
    }
    // The functions go along in the order collected, because the definition refers to them by
    // index.
    return workspace.LoadDefinition(definition, error, functions);
}

}  // namespace engine::bt
