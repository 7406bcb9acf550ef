// The typed values of the behaviour-tree runtime: agent properties, blackboard entries,
// constants of tree definitions and method arguments and results.
//
// A Value holds exactly one of twelve types, numbered as ValueType; the variant's index is the
// ValueType. Conversions between them are explicit (ConvertTo) and refuse what would change a
// value's meaning: an integer that does not fit, a fraction for an integer type, a double beyond
// the range of a float, a number for a Bool or a String. (Float and Double take integers rounded
// to their precision, as floating point does.) The refusal names the value and the type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/bt/enum_names.h"

namespace engine::bt {

enum class ValueType : uint8_t {
    Bool,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String
};
inline constexpr int kValueTypeCount = 12;

template <>
struct EnumNames<ValueType> {
    static constexpr const char* kNames[] = {"Bool",   "Int8",  "UInt8",  "Int16", "UInt16", "Int32",
                                             "UInt32", "Int64", "UInt64", "Float", "Double", "String"};
};

using Value = std::variant<bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float,
                           double, std::string>;

inline ValueType TypeOf(const Value& v) { return static_cast<ValueType>(v.index()); }

// The C++ type of a ValueType, and back.
template <ValueType V>
using TypeAt = std::variant_alternative_t<static_cast<size_t>(V), Value>;

template <class T>
struct ValueTraits;

#define BT_VALUE_TRAITS(Cpp, Enum)                          \
    template <>                                             \
    struct ValueTraits<Cpp> {                               \
        static constexpr ValueType kType = ValueType::Enum; \
        static constexpr const char* kName = #Enum;         \
    };
BT_VALUE_TRAITS(bool, Bool)
BT_VALUE_TRAITS(int8_t, Int8)
BT_VALUE_TRAITS(uint8_t, UInt8)
BT_VALUE_TRAITS(int16_t, Int16)
BT_VALUE_TRAITS(uint16_t, UInt16)
BT_VALUE_TRAITS(int32_t, Int32)
BT_VALUE_TRAITS(uint32_t, UInt32)
BT_VALUE_TRAITS(int64_t, Int64)
BT_VALUE_TRAITS(uint64_t, UInt64)
BT_VALUE_TRAITS(float, Float)
BT_VALUE_TRAITS(double, Double)
BT_VALUE_TRAITS(std::string, String)
#undef BT_VALUE_TRAITS

// The number types: every value type but Bool and String.
template <class T>
concept NumberType = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Calls f.template operator()<T>() for each value type in ValueType order; the number types only
// with ForEachNumberType.
template <class F>
void ForEachValueType(F&& f) {
    [&]<size_t... I>(std::index_sequence<I...>) {
        (f.template operator()<std::variant_alternative_t<I, Value>>(), ...);
    }
    (std::make_index_sequence<kValueTypeCount>{});
}
template <class F>
void ForEachNumberType(F&& f) {
    ForEachValueType([&]<class T>() {
        if constexpr (NumberType<T>) f.template operator()<T>();
    });
}

// Calls f.template operator()<T>() for the C++ type of `type` and gives its result.
template <class F>
decltype(auto) DispatchType(ValueType type, F&& f) {
    switch (type) {
        case ValueType::Bool: return f.template operator()<bool>();
        case ValueType::Int8: return f.template operator()<int8_t>();
        case ValueType::UInt8: return f.template operator()<uint8_t>();
        case ValueType::Int16: return f.template operator()<int16_t>();
        case ValueType::UInt16: return f.template operator()<uint16_t>();
        case ValueType::Int32: return f.template operator()<int32_t>();
        case ValueType::UInt32: return f.template operator()<uint32_t>();
        case ValueType::Int64: return f.template operator()<int64_t>();
        case ValueType::UInt64: return f.template operator()<uint64_t>();
        case ValueType::Float: return f.template operator()<float>();
        case ValueType::Double: return f.template operator()<double>();
        case ValueType::String: break;
    }
    return f.template operator()<std::string>();
}

// The value as readable text, for messages: 5, 2.5, true, "text".
std::string ToString(const Value& v);

// `v` as a T; none, with `error` set, when it does not convert without loss. Bool and String
// take only their own type; numbers convert between the number types when the value fits.
template <class T>
std::optional<T> ConvertTo(const Value& v, std::string& error);

// `v` converted to `type`, as ConvertTo.
std::optional<Value> ConvertValue(const Value& v, ValueType type, std::string& error);

// The default value of a type: false, 0 or the empty text.
Value DefaultValue(ValueType type);

}  // namespace engine::bt
