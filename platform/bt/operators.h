// Comparison and computation operators on the value types.
//
// Comparer<T> compares two values of one type: every type takes == and !=; all but Bool take
// the orderings (String compares bytes lexicographically). Arithmetic<T> computes on the
// number types and never gives a value that is not what the operator means: an integer result
// that does not fit T, a division by zero, the most negative integer divided by -1, and a
// floating-point result that is not finite are refused with a message instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/bt/enum_names.h"
#include "platform/bt/value.h"

namespace engine::bt {

enum class CompareOperator : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class ComputeOperator : uint8_t { Add, Sub, Mul, Div };

template <>
struct EnumNames<CompareOperator> {
    static constexpr const char* kNames[] = {"Equal", "NotEqual", "Less", "LessEqual", "Greater", "GreaterEqual"};
};
template <>
struct EnumNames<ComputeOperator> {
    static constexpr const char* kNames[] = {"Add", "Sub", "Mul", "Div"};
};

// "==", "<", ... and "+", "-", ...
const char* Symbol(CompareOperator op);
const char* Symbol(ComputeOperator op);
// The operator of a symbol ("<=") or of its enumeration name ("LessEqual").
std::optional<CompareOperator> ParseCompareOperator(std::string_view text);
std::optional<ComputeOperator> ParseComputeOperator(std::string_view text);

inline bool IsOrdering(CompareOperator op) { return op != CompareOperator::Equal && op != CompareOperator::NotEqual; }

template <class T>
struct Comparer {
    static constexpr bool kOrdered = !std::is_same_v<T, bool>;

    static bool Takes(CompareOperator op) { return kOrdered || !IsOrdering(op); }

    // Requires Takes(op).
    static bool Compare(CompareOperator op, const T& a, const T& b) {
        switch (op) {
            case CompareOperator::Equal: return a == b;
            case CompareOperator::NotEqual: return a != b;
            default: break;
        }
        if constexpr (kOrdered) {
            switch (op) {
                case CompareOperator::Less: return a < b;
                case CompareOperator::LessEqual: return a <= b;
                case CompareOperator::Greater: return a > b;
                case CompareOperator::GreaterEqual: return a >= b;
                default: break;
            }
        }
        return false;
    }
};

template <NumberType T>
struct Arithmetic {
    static constexpr T Min() { return std::numeric_limits<T>::lowest(); }
    static constexpr T Max() { return std::numeric_limits<T>::max(); }

    // The result of `a op b`, or none with `error` set.
    static std::optional<T> Compute(ComputeOperator op, T a, T b, std::string& error) {
        T out{};
        if (op == ComputeOperator::Div && b == T(0)) {
            error = std::string(ValueTraits<T>::kName) + " division by zero";
            return std::nullopt;
        }
        bool overflow = false;
        if constexpr (std::is_integral_v<T>) {
            switch (op) {
                case ComputeOperator::Add: overflow = __builtin_add_overflow(a, b, &out); break;
                case ComputeOperator::Sub: overflow = __builtin_sub_overflow(a, b, &out); break;
                case ComputeOperator::Mul: overflow = __builtin_mul_overflow(a, b, &out); break;
                case ComputeOperator::Div:
                    if constexpr (std::is_signed_v<T>) overflow = a == Min() && b == T(-1);
                    if (!overflow) out = static_cast<T>(a / b);
                    break;
            }
        } else {
            switch (op) {
                case ComputeOperator::Add: out = a + b; break;
                case ComputeOperator::Sub: out = a - b; break;
                case ComputeOperator::Mul: out = a * b; break;
                case ComputeOperator::Div: out = a / b; break;
            }
            overflow = !std::isfinite(out);
        }
        if (!overflow) return out;
        error = std::string(ValueTraits<T>::kName) + " overflow: " + ToString(Value(a)) + " " + Symbol(op) + " " +
                ToString(Value(b));
        return std::nullopt;
    }
};

}  // namespace engine::bt
