/*
 * Turns values into message text and converts them between the value types, visiting the variant
 * so that each pair of source and target type is settled at compile time. ConvertValue and
 * DefaultValue start from a ValueType known only at run time and reach the C++ type through
 * DispatchType.
 */
#include "platform/bt/value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace engine::bt {

namespace {

// For Int8, 127.0 fits, 127.5 fails the trunc test and 128.0 fails the upper bound. NaN fails
// because it equals nothing, infinity because it is out of range.
template <class T, class F>
bool FloatFits(F s) {
    if constexpr (std::is_integral_v<T>) {
        // max + 1 is a power of two, so exact as a double even where max itself is not.
        return std::trunc(s) == s && s >= static_cast<double>(std::numeric_limits<T>::min()) &&
               s < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    } else {
        // NaN and the infinities exist in both floating types, so they pass; a finite 1e39 does
        // not fit Float.
        return !std::isfinite(s) || std::fabs(static_cast<double>(s)) <= std::numeric_limits<T>::max();
    }
}

}  // namespace

std::string ToString(const Value& v) {
    return std::visit(
        []<class T>(const T& x) -> std::string {
            if constexpr (std::is_same_v<T, bool>) {
                return x ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return "\"" + x + "\"";
            } else if constexpr (std::is_floating_point_v<T>) {
                char buffer[64];
                // Without a format, to_chars writes the shortest text that reads back as the same
                // value: 5.0 gives 5.
                auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
                return ec == std::errc() ? std::string(buffer, end) : "?";
            } else {
                return std::to_string(x);
            }
        },
        v);
}

template <class T>
std::optional<T> ConvertTo(const Value& v, std::string& error) {
    return std::visit(
        [&]<class S>(const S& s) -> std::optional<T> {
            if constexpr (std::is_same_v<S, T>) {
                return s;
            } else if constexpr (NumberType<T> && NumberType<S>) {
                // Stays true from an integer to Float or Double, which may round: 16777217 becomes
                // 16777216 as a Float.
                bool fits = true;
                if constexpr (std::is_integral_v<S> && std::is_integral_v<T>)
                    fits = std::in_range<T>(s);
                else if constexpr (std::is_floating_point_v<S>)
                    fits = FloatFits<T>(s);
                if (fits) return static_cast<T>(s);
                error = ToString(v) + " does not fit " + ValueTraits<T>::kName;
                return std::nullopt;
            } else {
                error = "cannot use " + ToString(v) + " (" + ValueTraits<S>::kName + ") as " + ValueTraits<T>::kName;
                return std::nullopt;
            }
        },
        v);
}

std::optional<Value> ConvertValue(const Value& v, ValueType type, std::string& error) {
    return DispatchType(type, [&]<class T>() -> std::optional<Value> {
        if (auto t = ConvertTo<T>(v, error)) return Value(std::move(*t));
        return std::nullopt;
    });
}

Value DefaultValue(ValueType type) {
    return DispatchType(type, []<class T>() { return Value(T{}); });
}

// ConvertTo is defined in this source file, so other files can link only to the types instantiated
// here.
#define BT_INSTANTIATE(T) template std::optional<T> ConvertTo<T>(const Value&, std::string&);
BT_INSTANTIATE(bool)
BT_INSTANTIATE(int8_t)
BT_INSTANTIATE(uint8_t)
BT_INSTANTIATE(int16_t)
BT_INSTANTIATE(uint16_t)
BT_INSTANTIATE(int32_t)
BT_INSTANTIATE(uint32_t)
BT_INSTANTIATE(int64_t)
BT_INSTANTIATE(uint64_t)
BT_INSTANTIATE(float)
BT_INSTANTIATE(double)
BT_INSTANTIATE(std::string)
#undef BT_INSTANTIATE

}  // namespace engine::bt
