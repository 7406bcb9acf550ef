// The engine's small value types (platform/engine/math.h) as script tables, by value:
//
//   Vector2     {x, y}              Quaternion  {x, y, z, w}
//   Vector3     {x, y, z}           Color       {r, g, b, a}   floats 0 to 1
//   Vector4     {x, y, z, w}        Color32     {r, g, b, a}   integers 0 to 255
//   Rect        {x, y, width, height}
//
// A table read as one of them needs every field, each a number (an integer in range for
// Color32); extra fields are ignored, so a Vector3 table also reads as a Vector2. Tables pushed
// by C++ carry the type's value metatable when one has been set in the state (the engine's
// registration list sets them: operators and methods); scripts may pass plain tables.
//
// stack.h includes this header, so every binding converts these types the same way.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <lauxlib.h>
#include <lua.h>

#include "platform/engine/math.h"
#include "platform/lua/stack.h"

namespace scriptbind {

namespace detail {

// The fields of a value type and its script name ("engine.Vector3").
template <class T>
struct ValueLayout;

template <>
struct ValueLayout<engine::Vector2> {
    static constexpr const char* kName = "engine.Vector2";
    static constexpr const char* kMetaKey = "engine.Vector2 value";
    static constexpr std::array<std::pair<const char*, float engine::Vector2::*>, 2> kFields{
        {{"x", &engine::Vector2::x}, {"y", &engine::Vector2::y}}};
};
template <>
struct ValueLayout<engine::Vector3> {
    static constexpr const char* kName = "engine.Vector3";
    static constexpr const char* kMetaKey = "engine.Vector3 value";
    static constexpr std::array<std::pair<const char*, float engine::Vector3::*>, 3> kFields{
        {{"x", &engine::Vector3::x}, {"y", &engine::Vector3::y}, {"z", &engine::Vector3::z}}};
};
template <>
struct ValueLayout<engine::Vector4> {
    static constexpr const char* kName = "engine.Vector4";
    static constexpr const char* kMetaKey = "engine.Vector4 value";
    static constexpr std::array<std::pair<const char*, float engine::Vector4::*>, 4> kFields{
        {{"x", &engine::Vector4::x},
         {"y", &engine::Vector4::y},
         {"z", &engine::Vector4::z},
         {"w", &engine::Vector4::w}}};
};
template <>
struct ValueLayout<engine::Quaternion> {
    static constexpr const char* kName = "engine.Quaternion";
    static constexpr const char* kMetaKey = "engine.Quaternion value";
    static constexpr std::array<std::pair<const char*, float engine::Quaternion::*>, 4> kFields{
        {{"x", &engine::Quaternion::x},
         {"y", &engine::Quaternion::y},
         {"z", &engine::Quaternion::z},
         {"w", &engine::Quaternion::w}}};
};
template <>
struct ValueLayout<engine::Color> {
    static constexpr const char* kName = "engine.Color";
    static constexpr const char* kMetaKey = "engine.Color value";
    static constexpr std::array<std::pair<const char*, float engine::Color::*>, 4> kFields{
        {{"r", &engine::Color::r}, {"g", &engine::Color::g}, {"b", &engine::Color::b}, {"a", &engine::Color::a}}};
};
template <>
struct ValueLayout<engine::Color32> {
    static constexpr const char* kName = "engine.Color32";
    static constexpr const char* kMetaKey = "engine.Color32 value";
    static constexpr std::array<std::pair<const char*, uint8_t engine::Color32::*>, 4> kFields{
        {{"r", &engine::Color32::r},
         {"g", &engine::Color32::g},
         {"b", &engine::Color32::b},
         {"a", &engine::Color32::a}}};
};
template <>
struct ValueLayout<engine::Rect> {
    static constexpr const char* kName = "engine.Rect";
    static constexpr const char* kMetaKey = "engine.Rect value";
    static constexpr std::array<std::pair<const char*, float engine::Rect::*>, 4> kFields{
        {{"x", &engine::Rect::x},
         {"y", &engine::Rect::y},
         {"width", &engine::Rect::width},
         {"height", &engine::Rect::height}}};
};

template <class T>
concept ValueType = requires {
    ValueLayout<T>::kFields;
};

// Reads one field of the table at `index` (absolute), raising ArgumentError when it is no number
// (or, for a byte, no integer from 0 to 255).
float NumberField(lua_State* L, int index, const char* typeName, const char* field);
uint8_t ByteField(lua_State* L, int index, const char* typeName, const char* field);
// Whether every named field of the table at `index` is a number.
bool HasNumberFields(lua_State* L, int index, const char* const* fields, size_t count);
// Pushes a new table of `count` number fields (integers when asked), with the metatable at the
// registry field `metaKey` when there is one.
void PushValueTable(lua_State* L, const char* metaKey, const char* const* fields, const lua_Number* values,
                    size_t count, bool integers);
[[noreturn]] void ThrowNotAValue(lua_State* L, int index, const char* typeName);

}  // namespace detail

template <detail::ValueType T>
struct Stack<T> {
    using Layout = detail::ValueLayout<T>;
    static constexpr size_t kCount = Layout::kFields.size();
    static constexpr std::array<const char*, kCount> Names() {
        std::array<const char*, kCount> names{};
        for (size_t i = 0; i < kCount; ++i) names[i] = Layout::kFields[i].first;
        return names;
    }
    static constexpr std::array<const char*, kCount> kNames = Names();

    static constexpr bool kBytes =
        std::is_same_v<std::remove_cvref_t<decltype(std::declval<T>().*(Layout::kFields[0].second))>, uint8_t>;

    static void Push(lua_State* L, const T& value) {
        std::array<lua_Number, kCount> numbers{};
        for (size_t i = 0; i < kCount; ++i) numbers[i] = static_cast<lua_Number>(value.*(Layout::kFields[i].second));
        detail::PushValueTable(L, Layout::kMetaKey, kNames.data(), numbers.data(), kCount, kBytes);
    }
    static T Get(lua_State* L, int index) {
        index = lua_absindex(L, index);
        if (lua_type(L, index) != LUA_TTABLE) detail::ThrowNotAValue(L, index, Layout::kName);
        T value{};
        for (auto& [name, member] : Layout::kFields) {
            if constexpr (kBytes)
                value.*member = detail::ByteField(L, index, Layout::kName, name);
            else
                value.*member = detail::NumberField(L, index, Layout::kName, name);
        }
        return value;
    }
    static int Match(lua_State* L, int index) {
        index = lua_absindex(L, index);
        return lua_type(L, index) == LUA_TTABLE && detail::HasNumberFields(L, index, kNames.data(), kCount) ? kExact
                                                                                                            : kNoMatch;
    }
};

// Sets the metatable (popped from the top of the stack) that value tables of T get from now on.
template <detail::ValueType T>
void SetValueMetatable(lua_State* L) {
    lua_setfield(L, LUA_REGISTRYINDEX, detail::ValueLayout<T>::kMetaKey);
}

}  // namespace scriptbind
