// The value types: tables (platform/lua/engine_values.h) whose metatable takes its methods and
// operators from the class tables registered here. Scripts make them with New or as plain
// tables: engine.Vector3.New(1, 2, 3) and {x = 1, y = 2, z = 3} read the same.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"

namespace engine::script {

namespace {

using scriptbind::Class;

// Each entry of the layout table unpacks to a name and a pointer to member. The helpers below loop
// over it, so one template serves two, three or four fields alike, and a field missing from the
// table would be left out of the arithmetic and the text.
template <class V>
constexpr auto& FieldsOf() {
    return scriptbind::detail::ValueLayout<V>::kFields;
}

// The first operand is taken by value and its copy becomes the result, so the caller's value stays
// as it was. With std::plus, {1, 2} and {3, 4} give {4, 6}.
template <class V, class F>
V Zip(V a, const V& b, F f) {
    for (auto& [name, m] : FieldsOf<V>()) a.*m = f(a.*m, b.*m);
    return a;
}
// The one-operand form of Zip, again working on its own copy: halving {2, 4} gives {1, 2}.
template <class V, class F>
V Map(V a, F f) {
    for (auto& [name, m] : FieldsOf<V>()) a.*m = f(a.*m);
    return a;
}
// Sums the products field by field: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32.
template <class V>
float Dot(const V& a, const V& b) {
    float sum = 0;
    for (auto& [name, m] : FieldsOf<V>()) sum += a.*m * b.*m;
    return sum;
}
// The square root of the value's dot product with itself, so (3, 4) has length 5.
template <class V>
float Length(const V& v) {
    return std::sqrt(Dot(v, v));
}
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Writes the prefix and then the fields in layout order, without their names. Red with the prefix
// RGBA reads RGBA(1.000, 0.000, 0.000, 1.000).
template <class V>
std::string Text(const V& v, const char* prefix) {
    std::string out = prefix;
    out += '(';
    bool first = true;
    for (auto& [name, m] : FieldsOf<V>()) {
        // The size passed to snprintf bounds the write, so a number too long for the buffer is cut
        // short and does not run past its end.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v.*m));
        if (!first) out += ", ";
        out += buf;
        first = false;
    }
    return out + ')';
}

// __eq: false, rather than an error, when either side is not such a value.
template <class V>
int Equal(lua_State* L) {
    using S = scriptbind::Stack<V>;
    // The order matters: both Match tests come before the Get calls, and && stops at the first
    // failure, so Get only sees arguments that passed as a V. The comparison is the type's own ==.
    bool eq = S::Match(L, 1) && S::Match(L, 2) && S::Get(L, 1) == S::Get(L, 2);
    lua_pushboolean(L, eq);
    return 1;
}

// The arithmetic of vectors and colours, field by field.
template <class V, class B>
void AddArithmetic(Class<V, B>& cls, const char* prefix) {
    // The scalar __mul is registered twice so that v * 2 and 2 * v both work. The prefix is
    // captured as a bare pointer and used whenever a value is printed, so callers must pass a
    // string that outlives the registration, such as a literal.
    cls.Function("__add", [](V a, V b) { return Zip(a, b, std::plus<float>()); })
        .Function("__sub", [](V a, V b) { return Zip(a, b, std::minus<float>()); })
        .Function("__mul", [](V a, float s) { return Map(a, [s](float x) { return x * s; }); })
        .Function("__mul", [](float s, V a) { return Map(a, [s](float x) { return x * s; }); })
        .Function("__div", [](V a, float s) { return Map(a, [s](float x) { return x / s; }); })
        .Function("__unm", [](V a) { return Map(a, std::negate<float>()); })
        .RawFunction("__eq", &Equal<V>)
        .Function("__tostring", [prefix](V v) { return Text(v, prefix); })
        .Function("Lerp", [](V a, V b, float t) {
            // Clamping keeps the result between the two ends. From 2 to 10, t = 0.25 gives 2 + 8 *
            // 0.25 = 4, and t = 1.5 counts as 1 and gives 10.
            t = Clamp01(t);
            return Zip(a, b, [t](float x, float y) { return x + (y - x) * t; });
        });
}

template <class V, class B>
void AddVectorMath(Class<V, B>& cls) {
    // Kept apart from AddArithmetic because colours take the arithmetic but not lengths and
    // distances. SqrMagnitude skips the square root, which is enough for comparing lengths.
    cls.Function("Dot", &Dot<V>)
        .Function("Magnitude", &Length<V>)
        .Function("SqrMagnitude", [](V v) { return Dot(v, v); })
        .Function("Distance", [](V a, V b) { return Length(Zip(a, b, std::minus<float>())); })
        .Function("Normalize", [](V v) {
            // The length is tested before dividing, so a zero or nearly zero vector yields a
            // default V and no division by zero occurs. (3, 4) has length 5 and becomes (0.6,
            // 0.8).
            float m = Length(v);
            return m > 1e-5f ? Map(v, [m](float x) { return x / m; }) : V{};
        });
}

template <class V>
auto Constant(V v) {
    // The value is captured by copy and returned by copy, so a caller that changes what it
    // received leaves the constant intact.
    return [v] { return v; };
}

}  // namespace

void BindVector2(lua_State* L) {
    using V = Vector2;
    // The class object is named, not a temporary, because the two helpers take it by reference to
    // add their functions.
    Class<V> cls(L, "engine.Vector2");
    cls.Function("New",
                 [](float x, float y) {
                     return V{x, y};
                 })
        .StaticProperty("zero", Constant(V{0, 0}))
        .StaticProperty("one", Constant(V{1, 1}))
        .StaticProperty("up", Constant(V{0, 1}))
        .StaticProperty("down", Constant(V{0, -1}))
        .StaticProperty("left", Constant(V{-1, 0}))
        .StaticProperty("right", Constant(V{1, 0}));
    AddArithmetic(cls, "");
    AddVectorMath(cls);
    // Comes after the functions are registered, since the metatable draws on that class table; the
    // name must be the one given to Class above.
    InstallValueMetatable<V>(L, "engine.Vector2");
}

// Down, left and back are the negated up, right and forward, so the axis convention is defined
// once, by the Vector3 type itself.
void BindVector3(lua_State* L) {
    using V = Vector3;
    Class<V> cls(L, "engine.Vector3");
    cls.Function("New",
                 [](float x, float y, float z) {
                     return V{x, y, z};
                 })
        .StaticProperty("zero", Constant(V::zero()))
        .StaticProperty("one", Constant(V::one()))
        .StaticProperty("up", Constant(V::up()))
        .StaticProperty("down", Constant(-V::up()))
        .StaticProperty("left", Constant(-V::right()))
        .StaticProperty("right", Constant(V::right()))
        .StaticProperty("forward", Constant(V::forward()))
        .StaticProperty("back", Constant(-V::forward()))
        .Function("Cross", &V::Cross)
        .Function("Scale", &V::Scale)
        // Degrees between two directions.
        .Function("Angle", [](V a, V b) {
            // The product of both lengths is the divisor below, so a zero vector on either side
            // returns 0 degrees before the division.
            float d = a.Magnitude() * b.Magnitude();
            if (d < 1e-10f) return 0.0f;
            // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN,
            // hence the clamp. For (1, 0, 0) and (0, 1, 0) the quotient is 0, acos gives half of
            // pi, and the factor turns that into 90 degrees.
            return std::acos(std::clamp(V::Dot(a, b) / d, -1.0f, 1.0f)) * 57.29578f;
        });
    AddArithmetic(cls, "");
    AddVectorMath(cls);
    InstallValueMetatable<V>(L, "engine.Vector3");
}

void BindVector4(lua_State* L) {
    using V = Vector4;
    Class<V> cls(L, "engine.Vector4");
    cls.Function("New",
                 [](float x, float y, float z, float w) {
                     return V{x, y, z, w};
                 })
        .StaticProperty("zero", Constant(V{0, 0, 0, 0}))
        .StaticProperty("one", Constant(V{1, 1, 1, 1}));
    AddArithmetic(cls, "");
    AddVectorMath(cls);
    InstallValueMetatable<V>(L, "engine.Vector4");
}

// Does not use AddArithmetic: field-by-field products and sums are not rotations, so __mul is
// bound to the type's own operators instead.
void BindQuaternion(lua_State* L) {
    using Q = Quaternion;
    Class<Q>(L, "engine.Quaternion")
        .Function("New",
                  [](float x, float y, float z, float w) {
                      return Q{x, y, z, w};
                  })
        .StaticProperty("identity", Constant(Q::identity()))
        .Function("Euler",
                  [](float x, float y, float z) {
                      // The three numbers are packed into a Vector3, so this form and the vector
                      // form below end in the same Q::Euler.
                      return Q::Euler({x, y, z});
                  })
        .Function("Euler", [](Vector3 e) { return Q::Euler(e); })
        .Function("AngleAxis", &Q::AngleAxis)
        .Function("LookRotation",
                  [](Vector3 forward, std::optional<Vector3> up) {
                      // The second argument may be left out, in which case the world's up
                      // direction is used.
                      return Q::LookRotation(forward, up.value_or(Vector3::up()));
                  })
        .Function("Inverse", [](Q q) { return q.Inverse(); })
        .Function("EulerAngles", [](Q q) { return q.EulerAngles(); })
        // A rotation times a rotation first, so that a quaternion on the right is not read as
        // the vector its first three fields would make.
        .Function("__mul", [](Q a, Q b) { return a * b; })
        .Function("__mul", [](Q q, Vector3 v) { return q * v; })
        .RawFunction("__eq", &Equal<Q>)
        .Function("__tostring", [](Q q) { return Text(q, ""); });
    InstallValueMetatable<Q>(L, "engine.Quaternion");
}

void BindColor(lua_State* L) {
    using C = Color;
    Class<C> cls(L, "engine.Color");
    cls.Function("New",
                 [](float r, float g, float b, std::optional<float> a) {
                     // Alpha defaults to 1, so New(1, 0, 0) is the same opaque red as the
                     // constant.
                     return C{r, g, b, a.value_or(1)};
                 })
        .StaticProperty("white", Constant(C{1, 1, 1, 1}))
        .StaticProperty("black", Constant(C{0, 0, 0, 1}))
        .StaticProperty("red", Constant(C{1, 0, 0, 1}))
        .StaticProperty("green", Constant(C{0, 1, 0, 1}))
        .StaticProperty("blue", Constant(C{0, 0, 1, 1}))
        .StaticProperty("yellow", Constant(C{1, 0.92156863f, 0.015686275f, 1}))
        .StaticProperty("cyan", Constant(C{0, 1, 1, 1}))
        .StaticProperty("magenta", Constant(C{1, 0, 1, 1}))
        .StaticProperty("gray", Constant(C{0.5f, 0.5f, 0.5f, 1}))
        .StaticProperty("clear", Constant(C{0, 0, 0, 0}));
    // The operators treat alpha like any other channel and do not clamp: white * 0.5 has alpha
    // 0.5, and white + white has 2 in each channel.
    AddArithmetic(cls, "RGBA");
    // Colour times colour mixes them channel by channel.
    cls.Function("__mul", [](C a, C b) { return Zip(a, b, std::multiplies<float>()); });
    InstallValueMetatable<C>(L, "engine.Color");
}

// Has no arithmetic, as the shared helpers compute in floats and these channels are bytes. Scripts
// convert with ToColor, calculate, and come back with FromColor.
void BindColor32(lua_State* L) {
    using C = Color32;
    Class<C>(L, "engine.Color32")
        .Function("New",
                  [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
                      return C{r, g, b, a};
                  })
        .Function("FromColor", &C::FromColor)
        .Function("ToColor", [](C c) { return c.ToColor(); })
        .RawFunction("__eq", &Equal<C>)
        .Function("__tostring", [](C c) {
            // std::to_string promotes each byte to an integer, so 255 prints as 255 and not as a
            // character; the shared Text would print 255.000.
            return "RGBA(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
                   std::to_string(c.a) + ")";
        });
    InstallValueMetatable<C>(L, "engine.Color32");
}

void BindRect(lua_State* L) {
    using R = Rect;
    Class<R>(L, "engine.Rect")
        .Function("New",
                  [](float x, float y, float w, float h) {
                      return R{x, y, w, h};
                  })
        .StaticProperty("zero", Constant(R{}))
        .Function("Contains", [](R r, Vector2 p) { return r.Contains(p); })
        .Function("Center",
                  [](R r) {
                      // The corner plus half the size: x 10, y 20, width 100 and height 50 give
                      // (60, 45).
                      return Vector2{r.x + r.width / 2, r.y + r.height / 2};
                  })
        .RawFunction("__eq", &Equal<R>)
        .Function("__tostring", [](R r) { return Text(r, ""); });
    InstallValueMetatable<R>(L, "engine.Rect");
}

}  // namespace engine::script
