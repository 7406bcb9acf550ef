// The classes that differ only by value type: typed property descriptors, comparison and
// computation operators. One template each, registered once per type.
#include "platform/bt/bind_support.h"
#include "platform/bt/operators.h"

namespace engine::bt {

namespace {

using scriptbind::Class;

// PropertyDesc is the base, so scripts can choose between its GetValue and SetValue, which work on
// a Value, and the typed Get and Set added here. The typed Set has no error string: the argument
// has already been converted to T when the lambda runs.
template <class T>
void RegisterTypedProperty(lua_State* L, const std::string& name) {
    Class<TypedProperty<T>, PropertyDesc> cls(L, name);
    // Typed access: the script value must fit T (an Int8 property takes -128 to 127).
    cls.Method("Get", [](const TypedProperty<T>* p, Agent& agent) { return p->Get(agent); })
        .Method("Set", [](const TypedProperty<T>* p, Agent& agent, T value) { p->Set(agent, std::move(value)); })
        .Property("defaultTyped", [](const TypedProperty<T>* p) { return p->defaultTyped(); });
    // The branch is dropped at compile time for types that are not numbers, so Arithmetic<T> is
    // never instantiated for them.
    if constexpr (NumberType<T>) {
        cls.StaticProperty("Min", [] { return Arithmetic<T>::Min(); }).StaticProperty("Max", [] {
            return Arithmetic<T>::Max();
        });
    }
}

template <class T>
void RegisterComparer(lua_State* L, const std::string& name) {
    Class<Comparer<T>> cls(L, name);
    for (size_t i = 0; i < EnumCount<CompareOperator>(); ++i) {
        auto op = static_cast<CompareOperator>(i);
        // An operator that T does not take gets no function at all, so scripts can test for its
        // presence. `op` is captured by value, since the loop variable is gone when the function
        // is called.
        if (Comparer<T>::Takes(op))
            cls.Function(NameOf(op), [op](const T& a, const T& b) { return Comparer<T>::Compare(op, a, b); });
    }
    cls.Function("Compare", [](CompareOperator op, const T& a, const T& b) {
        // Here the operator comes from the script, so it is checked. The range test is first, so
        // Takes is asked only about operators that exist. Both failures give the same message.
        if (static_cast<size_t>(op) >= EnumCount<CompareOperator>() || !Comparer<T>::Takes(op))
            throw std::invalid_argument(std::string("no such comparison for ") + ValueTraits<T>::kName);
        return Comparer<T>::Compare(op, a, b);
    });
}

template <class T>
T ComputeOrRaise(ComputeOperator op, T a, T b) {
    // This matters for "Compute", where a script supplies the operator. The functions named after
    // an operator pass one from the registration loop, which is always in range.
    if (static_cast<size_t>(op) >= EnumCount<ComputeOperator>()) throw std::invalid_argument("no such operator");
    std::string error;
    std::optional<T> r = Arithmetic<T>::Compute(op, a, b, error);
    // Compute reports failure with an empty result and fills `error`. Throwing here means a script
    // never receives a missing number that it might go on calculating with.
    if (!r) throw std::range_error(error);
    return *r;
}

template <class T>
void RegisterArithmetic(lua_State* L, const std::string& name) {
    Class<Arithmetic<T>> cls(L, name);
    // Unlike the comparer loop, no operator is filtered out. One that gives no result for the
    // operands shows up as an error when it is called, not as a missing function.
    for (size_t i = 0; i < EnumCount<ComputeOperator>(); ++i) {
        auto op = static_cast<ComputeOperator>(i);
        cls.Function(NameOf(op), [op](T a, T b) { return ComputeOrRaise(op, a, b); });
    }
    cls.Function("Compute", &ComputeOrRaise<T>)
        .StaticProperty("Min", [] { return Arithmetic<T>::Min(); })
        .StaticProperty("Max", [] { return Arithmetic<T>::Max(); });
}

}  // namespace

// Three separate passes group the list by kind: all property classes first, then the comparers,
// then the arithmetic classes, which exist for number types only.
void AddValueClasses(ClassList& list) {
    ForEachValueType(
        [&]<class T>() { Add(list, std::string("bt.Property") + ValueTraits<T>::kName, RegisterTypedProperty<T>); });
    ForEachValueType(
        [&]<class T>() { Add(list, std::string("bt.Compare") + ValueTraits<T>::kName, RegisterComparer<T>); });
    ForEachNumberType(
        [&]<class T>() { Add(list, std::string("bt.Arithmetic") + ValueTraits<T>::kName, RegisterArithmetic<T>); });
}

}  // namespace engine::bt
