/*
 * Builds the script-side tables of a native class. ClassInfo holds registry references to them:
 * the class table takes static functions and enums, members takes instance functions and
 * properties, and statics takes static properties. Record names are composed from the class name
 * at the time of adding, so Name should come before the Add calls. Native records are handed to
 * ClassInfo's Keep, and the tables hold only raw pointers to them.
 */
#include "platform/lua/class.h"

#include <lauxlib.h>

namespace scriptbind::detail {

namespace {

[[noreturn]] void Fail(lua_State* L, int top, std::string message) {
    // Drops whatever the caller had pushed, so the Lua stack is level when the exception leaves.
    lua_settop(L, top);
    throw Error(std::move(message));
}

// Raw access keeps metamethods from running, and a nil value removes the entry. Needs three free
// stack slots above the value.
void RawSetField(lua_State* L, int tableRef, const std::string& key) {  // value on top, popped
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

}  // namespace

// Takes the table on top of the stack and stores it under a dotted global path, making plain
// tables for missing parents. The table is popped on success and on failure, but parents already
// made stay.
void PlaceTable(lua_State* L, std::string_view dotted) {
    luaL_checkstack(L, 6, nullptr);
    int table = lua_gettop(L);
    int top = table - 1;
    std::string path(dotted);
    lua_pushglobaltable(L);
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Catches an empty name as well as a leading, trailing or doubled dot.
        if (part.empty()) Fail(L, top, "bad script name '" + path + "'");
        std::string prefix = path.substr(0, dot);
        lua_pushlstring(L, part.data(), part.size());  // [parent, key]
        lua_pushvalue(L, -1);
        lua_rawget(L, -3);  // [parent, key, existing]
        bool last = dot == std::string::npos;
        if (last) {
            if (lua_type(L, -1) == LUA_TTABLE && !lua_rawequal(L, -1, table)) {
                // A metatable marks a registered class, whereas the parents made below have none.
                // If "UI.Button" came first, "UI" is a plain table, and Button moves into the
                // class table that replaces it.
                if (lua_getmetatable(L, -1)) Fail(L, top, "'" + path + "' is already registered");
                // A plain table made for a nested name: its entries move into ours.
                lua_pushnil(L);
                while (lua_next(L, -2)) {
                    // The key is copied because lua_rawset consumes one and lua_next needs the
                    // other to continue.
                    lua_pushvalue(L, -2);
                    lua_insert(L, -2);
                    lua_rawset(L, table);
                }
            } else if (!lua_isnil(L, -1) && !lua_rawequal(L, -1, table)) {
                Fail(L, top, "'" + path + "' already holds a " + luaL_typename(L, -1));
            }
            lua_pop(L, 1);
            lua_pushvalue(L, table);
            lua_rawset(L, -3);
            lua_settop(L, top);
            return;
        }
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_insert(L, -3);  // [parent, child, key, child]
            lua_rawset(L, -4);  // [parent, child]
        } else if (!lua_istable(L, -1)) {
            Fail(L, top, "'" + prefix + "' is no table, so '" + path + "' cannot be made");
        } else {
            lua_remove(L, -2);  // [parent, child]
        }
        // Drops the old parent, leaving the child as the parent for the next part.
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void ClassBuilder::Name(std::string_view dotted) {
    if (_cls.named) {
        if (_cls.name != dotted)
            throw Error("class " + _cls.name + " cannot also be registered as " + std::string(dotted));
        return;
    }
    luaL_checkstack(_L, 2, nullptr);
    lua_rawgeti(_L, LUA_REGISTRYINDEX, _cls.classTable);
    // Comes before the name is recorded, so a failed placement leaves the class unnamed.
    PlaceTable(_L, dotted);
    _cls.name = dotted;
    _cls.named = true;
    lua_rawgeti(_L, LUA_REGISTRYINDEX, _cls.metatable);
    lua_pushlstring(_L, _cls.name.data(), _cls.name.size());
    lua_setfield(_L, -2, "__name");
    lua_pop(_L, 1);
}

void ClassBuilder::SetBase(ClassInfo& base, void* (*toBase)(void*)) {
    if (_cls.base == &base) return;
    if (_cls.base) throw Error("class " + _cls.name + " already derives from " + _cls.base->name);
    // Walks up from the new base; meeting this class there would make base lookups loop forever.
    for (const ClassInfo* c = &base; c; c = c->base)
        if (c == &_cls) throw Error("class " + _cls.name + " cannot derive from itself");
    _cls.base = &base;
    _cls.toBase = toBase;
    luaL_checkstack(_L, 3, nullptr);
    lua_rawgeti(_L, LUA_REGISTRYINDEX, _cls.members);
    lua_createtable(_L, 0, 1);
    lua_rawgeti(_L, LUA_REGISTRYINDEX, base.members);
    // A member missing here is then looked up in the base's members, and so on up the chain.
    lua_setfield(_L, -2, "__index");
    lua_setmetatable(_L, -2);
    lua_pop(_L, 1);
}

void ClassBuilder::AddFunction(std::string_view name, std::unique_ptr<RecordBase> record, bool isStatic) {
    std::string key(name);
    // Hidden names stay hidden whatever is added later, so the order of Hide and Add does not
    // matter.
    if (_cls.hidden.count(key)) return;
    record->name = _cls.name + "." + key;
    const RecordBase* r = _cls.Keep(std::move(record));
    auto& sets = isStatic ? _cls.staticSets : _cls.memberSets;
    // A reference into the map, so that assigning a new set below also stores it.
    OverloadSet*& set = sets[key];
    if (!set) {
        set = _cls.Keep(std::make_unique<OverloadSet>());
        set->name = r->name;
    }
    set->candidates.push_back(r);
    luaL_checkstack(_L, 4, nullptr);
    // A lone function is called directly through its record. A second one under the same name
    // replaces that closure with one that receives the whole set, holding both candidates.
    if (set->candidates.size() == 1) {
        lua_pushlightuserdata(_L, const_cast<RecordBase*>(r));
        lua_pushcclosure(_L, CallRecord, 1);
    } else {
        lua_pushlightuserdata(_L, set);
        lua_pushcclosure(_L, CallOverloads, 1);
    }
    RawSetField(_L, isStatic ? _cls.classTable : _cls.members, key);
}

void ClassBuilder::ReplaceFunction(std::string_view name, std::unique_ptr<RecordBase> record, bool isStatic) {
    std::string key(name);
    if (_cls.hidden.count(key)) return;
    (isStatic ? _cls.staticSets : _cls.memberSets).erase(key);
    AddFunction(name, std::move(record), isStatic);
}

void ClassBuilder::AddProperty(std::string_view name, std::unique_ptr<PropertyRecord> property, bool isStatic) {
    std::string key(name);
    if (_cls.hidden.count(key)) return;
    property->name = _cls.name + "." + key;
    PropertyRecord* p = _cls.Keep(std::move(property));
    luaL_checkstack(_L, 4, nullptr);
    if (isStatic) {
        _cls.staticSets.erase(key);
        lua_pushnil(_L);  // a static function of that name would shadow the property
        RawSetField(_L, _cls.classTable, key);
        lua_pushlightuserdata(_L, p);
        RawSetField(_L, _cls.statics, key);
    } else {
        // Functions and properties share the members table, so the property overwrites the
        // function there. Forgetting the set keeps a later AddFunction from reviving the old
        // overloads.
        _cls.memberSets.erase(key);
        lua_pushlightuserdata(_L, p);
        RawSetField(_L, _cls.members, key);
    }
}

void ClassBuilder::AddEnum(std::string_view name, const std::vector<std::pair<std::string, lua_Integer>>& values) {
    std::string key(name);
    if (_cls.hidden.count(key)) return;
    luaL_checkstack(_L, 4, nullptr);
    // Values are read as Class.Enum.Value; if a name occurs twice, the last value stays.
    lua_createtable(_L, 0, static_cast<int>(values.size()));
    for (auto& [n, v] : values) {
        lua_pushinteger(_L, v);
        lua_setfield(_L, -2, n.c_str());
    }
    RawSetField(_L, _cls.classTable, key);
}

void ClassBuilder::Hide(std::string_view name) {
    std::string key(name);
    _cls.hidden.insert(key);
    _cls.memberSets.erase(key);
    _cls.staticSets.erase(key);
    luaL_checkstack(_L, 4, nullptr);
    lua_pushboolean(_L, 0);  // false stops the lookup before it reaches a base class
    RawSetField(_L, _cls.members, key);
    lua_pushboolean(_L, 0);
    RawSetField(_L, _cls.statics, key);
    // The class table gets nil rather than false, so that a lookup there misses and can go on to
    // the false in statics.
    lua_pushnil(_L);
    RawSetField(_L, _cls.classTable, key);
}

}  // namespace scriptbind::detail
