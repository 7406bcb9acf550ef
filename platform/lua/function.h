// C++ functions as script functions. Internal to the layer: the class builder (class.h) is how
// bindings use this.
//
// A bound function is a record kept by its class for the life of the state, reached by a C
// closure whose only upvalue points at it; a call converts the arguments straight off the
// stack into a tuple on the C++ stack, calls, and pushes the results: no heap allocation
// happens unless a parameter type allocates by itself (std::string, containers).
//
// Parameters, in order, take these script arguments:
//   - the object of a method (member functions, and free functions bound as methods, whose
//     first parameter is T*, T&, const T& or engine::Ref<T>): argument 1; a nil or destroyed
//     object raises;
//   - a non-const lvalue reference to a value type (int&, std::string&, Value&, ...): none; it
//     is an out parameter, pushed after the result in parameter order;
//   - an object of a registered class by reference or value: one argument, never nil;
//   - anything else: one argument converted by Stack<T>. Trailing std::optional parameters
//     may be left out by the script.
// Missing arguments read as nil; extra ones are ignored unless they select an overload.
//
// Overloads (several functions bound under one name) are chosen by the number of arguments
// first; among those taking that number, by how well each argument's script type fits (see
// MatchLevel in stack.h): the candidate whose worst fit is best, then whose fits add up best,
// then the one bound first.
#pragma once

#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lauxlib.h>
#include <lua.h>

#include "platform/lua/error.h"
#include "platform/lua/object.h"
#include "platform/lua/stack.h"

namespace scriptbind::detail {

// Where a bound function sits, for the wording of argument errors.
enum class Site : uint8_t { Function, Method, Property };

struct RecordBase : Keeper {
    std::string name;  // qualified: "GameClient.ScriptManager.CallFunction"
    Site site = Site::Function;
    int minArgs = 0;  // script arguments taken, the object of a method included
    int maxArgs = 0;
    // Failures of the call itself come back as the error result (error.h) instead of raising.
    bool errorResult = false;
    int (*invoke)(lua_State* L, const RecordBase& self) = nullptr;
    // 0 when the arguments do not fit, otherwise higher for a better fit.
    int (*score)(lua_State* L, const RecordBase& self, int nargs) = nullptr;
};

struct OverloadSet : Keeper {
    std::string name;
    std::vector<const RecordBase*> candidates;
};

// Pushes the message of an argument error as the function at `site` words it.
void PushArgumentMessage(lua_State* L, const std::string& name, Site site, const ArgumentError& e);

// Runs `body`, turning a C++ exception into a Lua error with its text, or, with `errorResult`,
// every exception but an argument that did not convert into the error result. The one place
// where bound code catches: std::exception only, so Lua's own errors pass through untouched.
template <class F>
int Guard(lua_State* L, const std::string& name, Site site, F&& body, bool errorResult = false) {
    try {
        return body();
    } catch (const ArgumentError& e) {
        PushArgumentMessage(L, name, site, e);
    } catch (const std::exception& e) {
        if (errorResult) return ErrorResult(L, e);
        lua_pushstring(L, e.what());
    }
    return lua_error(L);
}

int CallRecord(lua_State* L);     // upvalue 1: a RecordBase
int CallOverloads(lua_State* L);  // upvalue 1: an OverloadSet

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class P>
concept OutParam = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
                   HasStack<std::remove_reference_t<P>>;

template <class P>
concept ObjectParam = !HasStack<std::remove_cvref_t<P>> && std::is_class_v<std::remove_cvref_t<P>>;

// A value parameter: one script argument through Stack<T>.
template <class P>
struct Param {
    using D = std::remove_cvref_t<P>;
    using Storage = D;
    static constexpr int kConsumes = 1;
    static constexpr bool kOut = false;
    static constexpr bool kOptional = IsOptional<D>::value;
    static Storage Get(lua_State* L, int index) { return Stack<D>::Get(L, index); }
    static int Match(lua_State* L, int index) { return Stack<D>::Match(L, index); }
    static P Pass(Storage& s) {
        if constexpr (std::is_lvalue_reference_v<P>)
            return s;
        else
            return std::move(s);
    }
};

template <OutParam P>
struct Param<P> {
    using D = std::remove_reference_t<P>;
    using Storage = D;
    static constexpr int kConsumes = 0;
    static constexpr bool kOut = true;
    static constexpr bool kOptional = false;
    static Storage Get(lua_State*, int) { return D{}; }
    static int Match(lua_State*, int) { return kExact; }
    static P Pass(Storage& s) { return s; }
};

template <ObjectParam P>
struct Param<P> {
    static_assert(!std::is_rvalue_reference_v<P>, "script objects cannot be moved from");
    using D = std::remove_cvref_t<P>;
    using Storage = D*;
    static constexpr int kConsumes = 1;
    static constexpr bool kOut = false;
    static constexpr bool kOptional = false;
    static Storage Get(lua_State* L, int index) { return ToPointer<D>(L, index, PointerMode::Reference); }
    static int Match(lua_State* L, int index) { return IsInstance<D>(L, index) ? kExact : kNoMatch; }
    static P Pass(Storage& s) { return *s; }
};

// The object a method is called on.
template <class P>
struct SelfTraits;
template <class T>
struct SelfTraits<T*> {
    using Class = std::remove_cv_t<T>;
    static T* Pass(Class* p) { return p; }
};
template <class T>
struct SelfTraits<T* const> : SelfTraits<T*> {};
template <class T>
struct SelfTraits<T&> {
    using Class = std::remove_cv_t<T>;
    static T& Pass(Class* p) { return *p; }
};
template <class T>
struct SelfTraits<engine::Ref<T>> {
    using Class = T;
    static engine::Ref<T> Pass(Class* p) { return engine::Ref<T>(p); }
};
template <class T>
struct SelfTraits<const engine::Ref<T>&> : SelfTraits<engine::Ref<T>> {};

template <class P>
struct SelfParam {
    using Traits = SelfTraits<P>;
    using Storage = typename Traits::Class*;
    static constexpr int kConsumes = 1;
    static constexpr bool kOut = false;
    static constexpr bool kOptional = false;
    static Storage Get(lua_State* L, int index) {
        return ToPointer<typename Traits::Class>(L, index, PointerMode::Self);
    }
    static int Match(lua_State* L, int index) {
        return IsInstance<typename Traits::Class>(L, index) ? kExact : kNoMatch;
    }
    static decltype(auto) Pass(Storage& s) { return Traits::Pass(s); }
};

// The call signature of anything bindable, as a plain function type R(P...); a member
// function's object comes first as C*.
template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Type = R(A...);
    static constexpr bool kMember = false;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Type = R(C*, A...);
    static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> {
    using Type = R(const C*, A...);
    static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};

template <class Op>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> {
    using Type = R(A...);
};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> {
    using Type = R(A...);
};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : CallOperator<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) noexcept> : CallOperator<R (C::*)(A...)> {};

template <class F>
requires requires { &F::operator(); }
struct Signature<F> {
    using Type = typename CallOperator<decltype(&F::operator())>::Type;
    static constexpr bool kMember = false;
};

template <class F>
requires std::is_function_v<F>
struct Signature<F> : Signature<F*> {
};

// Where each parameter finds its argument.
template <bool Method, size_t I, class... P>
using ParamAt = std::conditional_t<Method && I == 0, SelfParam<std::tuple_element_t<I, std::tuple<P...>>>,
                                   Param<std::tuple_element_t<I, std::tuple<P...>>>>;

template <bool Method, class... P, size_t... I>
constexpr std::array<int, sizeof...(P)> StackIndexes(std::index_sequence<I...>) {
    std::array<int, sizeof...(P)> index{};
    [[maybe_unused]] int next = 1;
    ((index[I] = next, next += ParamAt<Method, I, P...>::kConsumes), ...);
    return index;
}

// The script arguments up to the last one that may not be left out.
template <bool Method, class... P, size_t... I>
constexpr int RequiredArgs(std::index_sequence<I...> seq) {
    [[maybe_unused]] const auto index = StackIndexes<Method, P...>(seq);
    int required = 0;
    ((ParamAt<Method, I, P...>::kConsumes && !ParamAt<Method, I, P...>::kOptional ? (required = index[I]) : 0), ...);
    return required;
}

// The script arguments taken, or with `outs` the out parameters.
template <bool Method, class... P, size_t... I>
constexpr int CountParams(std::index_sequence<I...>, [[maybe_unused]] bool outs) {
    return (0 + ... + (outs ? (ParamAt<Method, I, P...>::kOut ? 1 : 0) : ParamAt<Method, I, P...>::kConsumes));
}

template <bool Method, class... P>
struct Layout {
    template <size_t I>
    using At = ParamAt<Method, I, P...>;
    using Seq = std::index_sequence_for<P...>;

    static constexpr std::array<int, sizeof...(P)> Index = StackIndexes<Method, P...>(Seq{});
    static constexpr int kMinArgs = RequiredArgs<Method, P...>(Seq{});
    static constexpr int kMaxArgs = CountParams<Method, P...>(Seq{}, false);
    static constexpr int kOuts = CountParams<Method, P...>(Seq{}, true);
    static_assert(kMaxArgs < LUA_MINSTACK, "too many parameters for one bound function");
};

// Pushes a function's result. An object returned by reference is the object itself (borrowed);
// one returned by value is a copy that the script owns.
template <class R, class V>
void PushResult(lua_State* L, V&& value) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && ObjectParam<R>)
        PushPointer(L, &value);
    else if constexpr (ObjectParam<R>)
        PushInline(L, std::forward<V>(value));
    else
        Stack<D>::Push(L, value);
}

template <class F, bool Method, class R, class... P>
struct FunctionRecord final : RecordBase {
    using Lay = Layout<Method, P...>;
    F fn;

    explicit FunctionRecord(F f) : fn(std::move(f)) {
        site = Method ? Site::Method : Site::Function;
        minArgs = Lay::kMinArgs;
        maxArgs = Lay::kMaxArgs;
        invoke = &Invoke;
        score = &Score;
    }

    static int Invoke(lua_State* L, const RecordBase& base) {
        return Call(L, static_cast<const FunctionRecord&>(base).fn, typename Lay::Seq{});
    }

    template <size_t... I>
    static int Call(lua_State* L, const F& fn, std::index_sequence<I...>) {
        // Braced initialisation converts the arguments left to right.
        std::tuple<typename Lay::template At<I>::Storage...> args{Lay::template At<I>::Get(L, Lay::Index[I])...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(fn, Lay::template At<I>::Pass(std::get<I>(args))...);
            luaL_checkstack(L, Lay::kOuts + 1, "too many results");
            (PushOut<I>(L, args), ...);
            return Lay::kOuts;
        } else {
            decltype(auto) result = std::invoke(fn, Lay::template At<I>::Pass(std::get<I>(args))...);
            luaL_checkstack(L, Lay::kOuts + 2, "too many results");
            PushResult<R>(L, static_cast<decltype(result)&&>(result));
            (PushOut<I>(L, args), ...);
            return 1 + Lay::kOuts;
        }
    }

    template <size_t I, class Tuple>
    static void PushOut(lua_State* L, Tuple& args) {
        if constexpr (Lay::template At<I>::kOut) scriptbind::Push(L, std::get<I>(args));
    }

    static int Score(lua_State* L, const RecordBase&, int nargs) { return ScoreOf(L, nargs, typename Lay::Seq{}); }
    template <size_t... I>
    static int ScoreOf(lua_State* L, int nargs, std::index_sequence<I...>) {
        int worst = kExact, sum = 0;
        [[maybe_unused]] auto fit = [&](auto at, int index) {
            using A = decltype(at);
            if constexpr (A::kConsumes) {
                int m = index > nargs ? kExact : A::Match(L, index);  // a left-out optional fits
                worst = m < worst ? m : worst;
                sum += m;
            }
        };
        (fit(typename Lay::template At<I>{}, Lay::Index[I]), ...);
        return worst == kNoMatch ? 0 : worst * 256 + sum + 1;
    }
};

template <bool Method, class F, class R, class... P>
std::unique_ptr<RecordBase> MakeRecordOf(F f, R (*)(P...)) {
    return std::make_unique<FunctionRecord<F, Method, R, P...>>(std::move(f));
}

// A record for any bindable callable; with Method, its first parameter is the object.
template <bool Method, class F>
std::unique_ptr<RecordBase> MakeRecord(F f) {
    using Type = typename Signature<F>::Type;
    static_assert(Method || !Signature<F>::kMember, "a member function binds as a method");
    return MakeRecordOf<Method>(std::move(f), static_cast<Type*>(nullptr));
}

// A raw script function: it reads its arguments and pushes its results itself.
struct RawRecord final : RecordBase {
    lua_CFunction fn;
    explicit RawRecord(lua_CFunction f) : fn(f) {
        maxArgs = INT_MAX;
        invoke = [](lua_State* L, const RecordBase& self) { return static_cast<const RawRecord&>(self).fn(L); };
        score = [](lua_State*, const RecordBase&, int) { return 1; };
    }
};

// A raw member function: the object stays at index 1, its arguments follow.
template <class C>
struct RawMethodRecord final : RecordBase {
    int (C::*fn)(lua_State*);
    explicit RawMethodRecord(int (C::*f)(lua_State*)) : fn(f) {
        site = Site::Method;
        minArgs = 1;
        maxArgs = INT_MAX;
        invoke = [](lua_State* L, const RecordBase& self) {
            C* object = ToPointer<C>(L, 1, PointerMode::Self);
            return (object->*static_cast<const RawMethodRecord&>(self).fn)(L);
        };
        score = [](lua_State*, const RecordBase&, int) { return 1; };
    }
};

// The parameter type a setter takes its value as.
template <class S>
struct SetterValue;
template <class R, class First, class V>
struct SetterValue<R(First, V)> {
    using Type = V;
};
template <class R, class V>
struct SetterValue<R(V)> {
    using Type = V;
};

// A property of instances of C: getter(C*) and setter(C*, value), each a member function, a
// free function or a callable. A null setter makes it read-only.
template <class C, class G, class S>
struct InstanceProperty final : PropertyRecord {
    G getter;
    S setter;
    InstanceProperty(G g, S s) : getter(std::move(g)), setter(std::move(s)) {
        get = &Get;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) set = &Set;
    }
    static int Get(lua_State* L, const PropertyRecord& base) {
        auto& self = static_cast<const InstanceProperty&>(base);
        C* object = ToPointer<C>(L, 1, PointerMode::Self);
        luaL_checkstack(L, 1, nullptr);
        scriptbind::Push(L, std::invoke(self.getter, object));
        return 1;
    }
    static void Set(lua_State* L, const PropertyRecord& base) {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            auto& self = static_cast<const InstanceProperty&>(base);
            using V = typename SetterValue<typename Signature<S>::Type>::Type;
            C* object = ToPointer<C>(L, 1, PointerMode::Self);
            auto value = Param<V>::Get(L, 3);
            std::invoke(self.setter, object, Param<V>::Pass(value));
        }
    }
};

// A property of the class: getter() and setter(value).
template <class G, class S>
struct StaticProperty final : PropertyRecord {
    G getter;
    S setter;
    StaticProperty(G g, S s) : getter(std::move(g)), setter(std::move(s)) {
        get = &Get;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) set = &Set;
    }
    static int Get(lua_State* L, const PropertyRecord& base) {
        luaL_checkstack(L, 1, nullptr);
        scriptbind::Push(L, std::invoke(static_cast<const StaticProperty&>(base).getter));
        return 1;
    }
    static void Set(lua_State* L, const PropertyRecord& base) {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            using V = typename SetterValue<typename Signature<S>::Type>::Type;
            auto value = Param<V>::Get(L, 3);
            std::invoke(static_cast<const StaticProperty&>(base).setter, Param<V>::Pass(value));
        }
    }
};

void PushOwnedRecord(lua_State* L, std::unique_ptr<RecordBase> record);

// Pushes a callable as a script function that owns it (native callbacks handed to scripts).
template <class F>
void PushOwnedFunction(lua_State* L, F f) {
    auto record = MakeRecord<false>(std::move(f));
    record->name = "native callback";
    PushOwnedRecord(L, std::move(record));
}

}  // namespace scriptbind::detail
