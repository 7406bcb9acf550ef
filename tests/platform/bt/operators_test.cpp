// The typed operators at the limits of each type: what overflows, what divides by zero, and
// how scripts see the operator classes.
#include <limits>

#include "bt_fixture.h"
#include "platform/bt/operators.h"

using engine::bt::Arithmetic;
using engine::bt::CompareOperator;
using engine::bt::Comparer;
using engine::bt::ComputeOperator;

namespace {

// An empty fixture: the type parameter is its whole purpose, so the limits are worked out from
// numeric_limits inside the test instead of being listed for each type.
template <class T>
class ArithmeticLimitsTest : public ::testing::Test {};

using NumberTypes =
    ::testing::Types<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double>;
TYPED_TEST_SUITE(ArithmeticLimitsTest, NumberTypes);

// Calls the engine's typed operator and checks on the way that a result and an error message
// exclude each other: a value comes with an empty message, a refusal with a non-empty one.
template <class T>
std::optional<T> Compute(ComputeOperator op, T a, T b) {
    std::string error;
    std::optional<T> r = Arithmetic<T>::Compute(op, a, b, error);
    EXPECT_EQ(r.has_value(), error.empty());
    return r;
}

}  // namespace

TYPED_TEST(ArithmeticLimitsTest, ResultsBeyondTheTypeAreRefused) {
    using T = TypeParam;
    // lowest() is used because min() of a floating type is its smallest positive normal value, not
    // its most negative one.
    const T max = std::numeric_limits<T>::max(), lowest = std::numeric_limits<T>::lowest();
    // For int8_t this is 126 + 1 = 127, the last sum that fits. For float and double, max - 1
    // rounds back to max and so does the sum, so the same line holds.
    EXPECT_EQ(Compute<T>(ComputeOperator::Add, max - T(1), T(1)), max);
    EXPECT_EQ(Compute<T>(ComputeOperator::Add, max, max), std::nullopt);
    EXPECT_EQ(Compute<T>(ComputeOperator::Mul, max, T(2)), std::nullopt);
    EXPECT_EQ(Compute<T>(ComputeOperator::Sub, lowest, max), std::nullopt);
    // Floating types refuse this too, although IEEE division would give infinity.
    EXPECT_EQ(Compute<T>(ComputeOperator::Div, T(7), T(0)), std::nullopt);
    EXPECT_EQ(Compute<T>(ComputeOperator::Div, max, T(1)), max);
    EXPECT_EQ(Compute<T>(ComputeOperator::Sub, T(5), T(3)), T(2));
    // Integer division drops the fraction, 7 / 2 = 3, where float and double would give 3.5, so
    // these checks are compiled for integers alone.
    if constexpr (std::is_integral_v<T>) {
        EXPECT_EQ(Compute<T>(ComputeOperator::Div, T(7), T(2)), T(3));
        EXPECT_EQ(Compute<T>(ComputeOperator::Sub, T(0), T(1)),
                  std::is_signed_v<T> ? std::optional<T>(T(-1)) : std::nullopt);
        if constexpr (std::is_signed_v<T>) {
            // For int8_t, -128 / -1 is 128, one above the maximum. For int32_t and int64_t the
            // division itself is undefined in C++, so it has to be caught before it is carried
            // out.
            EXPECT_EQ(Compute<T>(ComputeOperator::Div, lowest, T(-1)), std::nullopt);
        }
    }
    EXPECT_TRUE(Comparer<T>::Compare(CompareOperator::Less, lowest, max));
    EXPECT_TRUE(Comparer<T>::Compare(CompareOperator::GreaterEqual, max, max));
    EXPECT_FALSE(Comparer<T>::Compare(CompareOperator::NotEqual, max, max));
}

TEST(ComparerTest, BoolTakesOnlyEqualityAndTextComparesBytes) {
    EXPECT_FALSE(Comparer<bool>::Takes(CompareOperator::Less));
    EXPECT_TRUE(Comparer<bool>::Compare(CompareOperator::NotEqual, true, false));
    // Upper case sorts first because 'Z' is byte 0x5A and 'a' is 0x61; a dictionary order would
    // put apple first.
    EXPECT_TRUE(Comparer<std::string>::Compare(CompareOperator::Less, "Zebra", "apple"));
    EXPECT_TRUE(Comparer<std::string>::Compare(CompareOperator::Greater, "ab", "a"));
    // NaN is unequal even to itself, and the comparer keeps that rule.
    EXPECT_FALSE(Comparer<double>::Compare(CompareOperator::Equal, std::nan(""), std::nan("")));
}

namespace {
using OperatorScriptTest = BtTest;
}  // namespace

TEST_F(OperatorScriptTest, ScriptsReachEachTypesOperators) {
    // Most entries land exactly on a limit, such as 15 * 17 = 255 for UInt8 and -32000 - 768 =
    // -32768 for Int16. An operator that a type does not have reads as nil.
    const std::pair<const char*, const char*> results[] = {
        {"bt.ArithmeticInt8.Add(100, 27)", "127"},
        {"bt.ArithmeticUInt8.Mul(15, 17)", "255"},
        {"bt.ArithmeticInt16.Sub(-32000, 768)", "-32768"},
        {"bt.ArithmeticUInt32.Compute(bt.ComputeOperator.Div, 4000000000, 3)", "1333333333"},
        {"bt.ArithmeticInt64.Add(math.maxinteger - 1, 1) == math.maxinteger", "true"},
        {"bt.ArithmeticFloat.Div(1, 4)", "0.25"},
        {"bt.ArithmeticInt32.Max", "2147483647"},
        {"bt.ArithmeticUInt16.Min", "0"},
        {"bt.CompareUInt8.Less(0, 255)", "true"},
        {"bt.CompareString.GreaterEqual('b', 'abc')", "true"},
        {"bt.CompareBool.Equal(true, true)", "true"},
        {"bt.CompareBool.Less", "nil"},
        {"bt.CompareInt32.Compare(bt.CompareOperator.NotEqual, 1, 2)", "true"},
    };
    for (auto& [expr, expected] : results)
        EXPECT_EQ(RunAs<std::string>(std::string("return tostring(") + expr + ")"), expected) << expr;

    // The first entries go one step past a limit: 100 + 28 = 128 does not fit Int8, while 100 + 27
    // above does.
    const std::pair<const char*, const char*> errors[] = {
        {"bt.ArithmeticInt8.Add(100, 28)", "Int8 overflow: 100 + 28"},
        {"bt.ArithmeticUInt8.Sub(0, 1)", "UInt8 overflow: 0 - 1"},
        {"bt.ArithmeticInt32.Div(-2147483648, -1)", "Int32 overflow: -2147483648 / -1"},
        {"bt.ArithmeticInt64.Mul(math.maxinteger, 2)", "Int64 overflow"},
        {"bt.ArithmeticDouble.Mul(1e308, 10)", "Double overflow"},
        {"bt.ArithmeticFloat.Add(3e38, 3e38)", "Float overflow"},
        {"bt.ArithmeticUInt16.Div(1, 0)", "UInt16 division by zero"},
        {"bt.ArithmeticDouble.Div(1, 0)", "Double division by zero"},
        {"bt.ArithmeticInt8.Add(200, 1)", "out of range for int8"},  // the argument itself does not fit
        {"bt.CompareBool.Compare(bt.CompareOperator.Less, true, false)", "no such comparison for Bool"},
    };
    for (auto& [expr, expected] : errors)
        EXPECT_NE(ErrorOf(expr).find(expected), std::string::npos) << expr << " -> " << ErrorOf(expr);
}
