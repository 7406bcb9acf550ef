#include "platform/lua/object.h"

#include <cxxabi.h>

#include <cstdlib>

#include <lauxlib.h>

#include "platform/lua/function.h"

namespace scriptbind::detail {

namespace {

// __cxa_demangle returns a malloc'd buffer, so the text is copied before the free. On failure the
// mangled name is kept and freeing null does nothing. For example, "N3app3FooE" becomes
// "app::Foo".
std::string Demangle(const char* mangled) {
    int status = 0;
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && text) ? text : mangled;
    std::free(text);
    return name;
}

std::weak_ptr<engine::Object>& HandleOf(Box* box) {
    return *static_cast<std::weak_ptr<engine::Object>*>(box->storage());
}

// __index of instances. Upvalue 1: the class's member table, whose metatable chain reaches
// the members of its bases, so one lookup finds the nearest declaration.
int InstanceIndex(lua_State* L) {
    lua_settop(L, 2);
    luaL_checkstack(L, 2, nullptr);
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    switch (lua_type(L, -1)) {
        case LUA_TFUNCTION: return 1;
        case LUA_TLIGHTUSERDATA: {
            auto* property = static_cast<const PropertyRecord*>(lua_touserdata(L, -1));
            lua_pop(L, 1);
            return Guard(L, property->name, Site::Property, [&] { return property->get(L, *property); });
        }
        default:  // absent, or hidden (false)
            lua_pushnil(L);
            return 1;
    }
}

// __newindex of instances: only properties with a setter may be assigned.
int InstanceNewIndex(lua_State* L) {
    lua_settop(L, 3);
    luaL_checkstack(L, 2, nullptr);
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
        auto* property = static_cast<const PropertyRecord*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (!property->set) return luaL_error(L, "property '%s' is read-only", property->name.c_str());
        return Guard(L, property->name, Site::Property, [&] {
            property->set(L, *property);
            return 0;
        });
    }
    const Box* box = ToBox(L, 1);
    // Only real strings go to lua_tostring, which would convert a number in place; obj[1] = 2 is
    // therefore reported with the key 'number'.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
    return luaL_error(L, "%s has no property '%s' to set", box ? box->cls->name.c_str() : "object", key);
}

// __index of class tables, on a miss of the table itself. Upvalue 1: the static-property
// table; upvalue 2: the ClassInfo.
int StaticIndex(lua_State* L) {
    lua_settop(L, 2);
    luaL_checkstack(L, 3, nullptr);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    int type = lua_type(L, -1);
    if (type == LUA_TLIGHTUSERDATA) {
        auto* property = static_cast<const PropertyRecord*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return Guard(L, property->name, Site::Function, [&] { return property->get(L, *property); });
    }
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (type == LUA_TBOOLEAN || !cls->base) {  // hidden, or no base to ask
        lua_pushnil(L);
        return 1;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->base->classTable);
    lua_pushvalue(L, 2);
    // A miss in the base's class table runs that class's own StaticIndex, so the search climbs
    // recursively: derived table, derived statics, base table, base statics, until a value, a
    // hidden mark or the root.
    lua_gettable(L, -2);
    return 1;
}

// __newindex of class tables: static properties through their setters; other keys are the
// script's own and are stored in the table.
int StaticNewIndex(lua_State* L) {
    lua_settop(L, 3);
    luaL_checkstack(L, 3, nullptr);
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    for (const ClassInfo* c = cls; c; c = c->base) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->statics);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
            auto* property = static_cast<const PropertyRecord*>(lua_touserdata(L, -1));
            lua_pop(L, 2);
            if (!property->set) return luaL_error(L, "property '%s' is read-only", property->name.c_str());
            return Guard(L, property->name, Site::Function, [&] {
                property->set(L, *property);
                return 0;
            });
        }
        bool hidden = lua_type(L, -1) == LUA_TBOOLEAN;
        lua_pop(L, 2);
        // A hidden mark ends the climb, so a base's setter is not run and the value is stored in
        // the class table being assigned.
        if (hidden) break;
    }
    // The stack is back to table, key and value here; a raw store keeps this handler from being
    // called again for the same key.
    lua_rawset(L, 1);
    return 0;
}

int BoxGc(lua_State* L) {
    if (Box* box = ToBox(L, 1); box && box->destroy) {
        auto destroy = box->destroy;
        // Cleared before the call, so a second __gc on the same box does nothing and the storage
        // is destroyed at most once.
        box->destroy = nullptr;
        destroy(box);
    }
    return 0;
}

int BoxToString(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (!box) return 0;
    luaL_checkstack(L, 1, nullptr);
    if (box->kind == BoxKind::Engine) {
        if (!IsAlive(box)) {
            lua_pushliteral(L, "null");
            return 1;
        }
        static const std::string kName = "tostring";
        return Guard(L, kName, Site::Method, [&] {
            std::string text = box->engineObject->ToString();
            lua_pushlstring(L, text.data(), text.size());
            return 1;
        });
    }
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->object);
    return 1;
}

// Two userdata of the same object are equal (plain objects pushed twice by pointer).
int BoxEq(lua_State* L) {
    const Box* a = ToBox(L, 1);
    const Box* b = ToBox(L, 2);
    bool same =
        a && b &&
        (a->engineObject ? a->engineObject == b->engineObject && IsAlive(a) == IsAlive(b) : a->object == b->object);
    luaL_checkstack(L, 1, nullptr);
    lua_pushboolean(L, same);
    return 1;
}

}  // namespace

Box* ToBox(lua_State* L, int index) {
    // The size is checked before the tag is read, so a foreign userdata smaller than a Box is not
    // read past its end.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    return box->tag == kBoxTag ? box : nullptr;
}

bool IsAlive(const Box* box) {
    if (box->kind != BoxKind::Engine) return true;
    auto& handle = *static_cast<const std::weak_ptr<engine::Object>*>(box->storage());
    // The order matters: engineObject is a raw pointer and may be followed only once expired() has
    // shown that the object still exists. An object marked destroyed but still owned also counts
    // as dead.
    return !handle.expired() && !box->engineObject->IsDestroyed();
}

// Converts the pointer one base at a time, since a base subobject may lie at another address. With
// C derived from B and B from A, a cast to A applies C's toBase, then B's. A class with a base
// therefore needs its toBase set.
void* CastTo(const Box* box, const ClassInfo* target) {
    void* p = box->object;
    for (const ClassInfo* c = box->cls; c; c = c->base) {
        if (c == target) return p;
        if (c->base) p = c->toBase(p);
    }
    return nullptr;
}

ClassInfo* FindClass(lua_State* L, int slot) {
    auto& classes = ContextOf(L).classes;
    return static_cast<size_t>(slot) < classes.size() ? classes[slot].get() : nullptr;
}

ClassInfo* FindClass(lua_State* L, std::type_index type) {
    auto& byType = ContextOf(L).byType;
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

std::string ClassName(lua_State* L, int slot, std::type_index type) {
    if (ClassInfo* cls = FindClass(L, slot)) return cls->name;
    return Demangle(type.name());
}

ClassInfo& ClassFor(lua_State* L, int slot, std::type_index type, bool isEngineObject) {
    if (ClassInfo* existing = FindClass(L, slot)) return *existing;
    Context& ctx = ContextOf(L);
    auto info = std::make_unique<ClassInfo>(type);
    ClassInfo* cls = info.get();
    cls->name = Demangle(type.name());
    cls->isEngineObject = isEngineObject;
    luaL_checkstack(L, 4, nullptr);

    lua_newtable(L);
    cls->members = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    cls->statics = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L);  // the class table
    lua_createtable(L, 0, 2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->statics);
    lua_pushlightuserdata(L, cls);
    lua_pushcclosure(L, StaticIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, cls);
    lua_pushcclosure(L, StaticNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    cls->classTable = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_createtable(L, 0, 6);  // the metatable of instances
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->members);
    lua_pushcclosure(L, InstanceIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->members);
    lua_pushcclosure(L, InstanceNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, BoxEq);
    lua_setfield(L, -2, "__eq");
    lua_pushstring(L, cls->name.c_str());
    lua_setfield(L, -2, "__name");
    cls->metatable = luaL_ref(L, LUA_REGISTRYINDEX);

    // With 3 classes and slot 5 the vector grows to 6, leaving slots 3 and 4 null, which FindClass
    // reports as no class. Moving the unique_ptr keeps the ClassInfo at its address, so the raw
    // pointers in the closures and byType stay valid.
    if (ctx.classes.size() <= static_cast<size_t>(slot)) ctx.classes.resize(slot + 1);
    ctx.classes[slot] = std::move(info);
    ctx.byType[type] = cls;
    return *cls;
}

Box* NewBox(lua_State* L, const ClassInfo& cls, size_t size) {
    luaL_checkstack(L, 2, nullptr);
    auto* box = static_cast<Box*>(lua_newuserdata(L, sizeof(Box) + size));
    // All fields are set before the metatable goes on, so __gc cannot meet an uninitialised
    // destroy. The box keeps the address of cls, which must outlive it.
    box->tag = kBoxTag;
    box->cls = &cls;
    box->object = nullptr;
    box->engineObject = nullptr;
    box->destroy = nullptr;
    box->kind = BoxKind::Borrowed;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
    lua_setmetatable(L, -2);
    return box;
}

void PushBorrowed(lua_State* L, const ClassInfo& cls, void* object) {
    if (!cls.singleton) {
        NewBox(L, cls, 0)->object = object;
        return;
    }
    luaL_checkstack(L, 3, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ContextOf(L).singletonRef);
    // The class is compared too, since an object and its first member can share one address. On a
    // mismatch a new box takes over the entry.
    if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA && ToBox(L, -1)->cls == &cls) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    NewBox(L, cls, 0)->object = object;
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

void PushShared(lua_State* L, const ClassInfo& cls, std::shared_ptr<void> object) {
    Box* box = NewBox(L, cls, sizeof(std::shared_ptr<void>));
    // Read before the move below, which leaves object empty.
    void* raw = object.get();
    new (box->storage()) std::shared_ptr<void>(std::move(object));
    box->object = raw;
    box->kind = BoxKind::Shared;
    box->destroy = [](Box* b) {
        using Owner = std::shared_ptr<void>;
        static_cast<Owner*>(b->storage())->~Owner();
    };
}

void PushEngine(lua_State* L, const ClassInfo* staticCls, engine::Object* object, void* asStatic) {
    luaL_checkstack(L, 3, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ContextOf(L).objectCacheRef);
    if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA) {
        Box* cached = ToBox(L, -1);
        // The address may have been reused by a new object once the old one was freed.
        if (cached->engineObject == object && !HandleOf(cached).expired()) {
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);

    const ClassInfo* cls = FindClass(L, std::type_index(typeid(*object)));
    // A class found by dynamic type needs the address of the most derived object, which
    // dynamic_cast<void*> gives. Otherwise asStatic is used, already typed for staticCls.
    void* typed = cls ? dynamic_cast<void*>(object) : asStatic;
    if (!cls) cls = staticCls;
    if (!cls) throw Error(std::string("no script class is registered for the engine type ") + object->TypeName());

    Box* box = NewBox(L, *cls, sizeof(std::weak_ptr<engine::Object>));
    // An object that no shared_ptr owns gives an empty handle here, so its box reads as dead at
    // once.
    new (box->storage()) std::weak_ptr<engine::Object>(object->weak_from_this());
    box->object = typed;
    box->engineObject = object;
    box->kind = BoxKind::Engine;
    box->destroy = [](Box* b) {
        using Handle = std::weak_ptr<engine::Object>;
        HandleOf(b).~Handle();
    };
    lua_pushvalue(L, -1);
    // Replaces any stale entry left for this address.
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

}  // namespace scriptbind::detail
