// How C++ objects live in scripts. Internal to the layer; scripts and bindings see only the
// class builder (class.h) and the conversions (stack.h).
//
// Every object reaches a script as a full userdata holding a Box. The box names the object's
// registered class and points at the object, typed as that class. What it holds besides:
//   - Borrowed: nothing; the object belongs to C++ (singletons, objects returned by pointer).
//   - Shared:   a shared_ptr keeping the object alive while scripts hold it.
//   - Inline:   the object itself, made by a script constructor or returned by value.
//   - Engine:   a weak handle to an engine::Object, which reads as null once the object is
//               destroyed. Scripts test it with IsNull(obj); a method called on it raises.
// A box is known by its size and a 64-bit tag in its first word, which no other userdata of
// the process carries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/object.h"
#include "platform/lua/context.h"

namespace scriptbind::detail {

// Anything a class keeps for as long as the state lives (bound functions, properties).
struct Keeper {
    virtual ~Keeper() = default;
};

struct RecordBase;
struct OverloadSet;

// A property or field as scripts see it. Instance accessors find the object at stack index 1;
// the setter finds the new value at index 3 (as in __newindex).
struct PropertyRecord : Keeper {
    std::string name;  // qualified, for messages
    int (*get)(lua_State* L, const PropertyRecord& self) = nullptr;
    void (*set)(lua_State* L, const PropertyRecord& self) = nullptr;  // null: read-only
};

struct ClassInfo {
    std::string name;  // the dotted script name; the C++ type name until the class is named
    std::type_index type;
    bool named = false;
    bool isEngineObject = false;
    bool singleton = false;
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;  // this class's pointer to its base's
    int classTable = LUA_NOREF;        // static functions, constructors, enums, nested classes
    int statics = LUA_NOREF;           // static properties and hidden marks, consulted on misses
    int members = LUA_NOREF;           // methods, properties and hidden marks of instances
    int metatable = LUA_NOREF;         // of every box of this class
    std::unordered_set<std::string> hidden;
    std::unordered_map<std::string, OverloadSet*> memberSets, staticSets;
    std::vector<std::unique_ptr<Keeper>> kept;

    explicit ClassInfo(std::type_index t) : type(t) {}
    template <class K>
    K* Keep(std::unique_ptr<K> k) {
        K* raw = k.get();
        kept.push_back(std::move(k));
        return raw;
    }
};

inline constexpr uint64_t kBoxTag = 0x9e3779b97f4a7c15ull;

enum class BoxKind : uint8_t { Borrowed, Shared, Inline, Engine };

struct Box {
    uint64_t tag;
    const ClassInfo* cls;
    void* object;                  // typed as cls's C++ type
    engine::Object* engineObject;  // set for engine handles only
    void (*destroy)(Box* box);     // releases what follows the box; null for borrowed objects
    BoxKind kind;

    void* storage() { return this + 1; }
    const void* storage() const { return this + 1; }
};

// The box at `index`, or null when the value is not one of ours.
Box* ToBox(lua_State* L, int index);
// False for an engine handle whose object has been destroyed; true for every other box.
bool IsAlive(const Box* box);
// The box's object as a pointer of `target`'s type, or null when the classes are unrelated.
void* CastTo(const Box* box, const ClassInfo* target);

// The class registered for a C++ type, or null.
ClassInfo* FindClass(lua_State* L, int slot);
ClassInfo* FindClass(lua_State* L, std::type_index type);
// The class for a C++ type, made (unnamed, with its tables) on first use.
ClassInfo& ClassFor(lua_State* L, int slot, std::type_index type, bool isEngineObject);
// Names a type for messages: its script name, or its C++ name while unregistered.
std::string ClassName(lua_State* L, int slot, std::type_index type);

// Pushes a C++-owned object; a singleton's object always gets the same userdata.
void PushBorrowed(lua_State* L, const ClassInfo& cls, void* object);
// Pushes an object that scripts share ownership of.
void PushShared(lua_State* L, const ClassInfo& cls, std::shared_ptr<void> object);
// Pushes a weak handle to an engine object. `staticCls` is the class of the pointer's static
// type; the object's own class is used when it is registered. The same live object always gets
// the same userdata, so scripts may compare handles and use them as table keys.
void PushEngine(lua_State* L, const ClassInfo* staticCls, engine::Object* object, void* asStatic);
// Pushes a new box of `cls` with `size` bytes of storage after it. The caller constructs what
// the storage holds, then sets `object` and `destroy`; until then the box releases nothing.
Box* NewBox(lua_State* L, const ClassInfo& cls, size_t size);

}  // namespace scriptbind::detail
