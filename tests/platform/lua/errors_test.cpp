// The exception rule: C++ exceptions become Lua errors in every bound function, and Lua
// errors pass through bound functions untouched, unwinding their C++ frames.
#include "lua_fixture.h"

using scriptbind::Class;

namespace {

// Counts live instances: a leak or a skipped destructor leaves it above zero.
struct Sentinel {
    static inline int alive = 0;
    Sentinel() { ++alive; }
    Sentinel(const Sentinel&) { ++alive; }
    ~Sentinel() { --alive; }
};

// A parameter type whose conversion raises a Lua error, as a conversion that runs out of memory
// would.
struct Refusing {};

}  // namespace

template <>
struct scriptbind::Stack<Sentinel> {
    static Sentinel Get(lua_State*, int) { return Sentinel(); }
    static int Match(lua_State*, int) { return kExact; }
};
template <>
struct scriptbind::Stack<Refusing> {
    static Refusing Get(lua_State* L, int) {
        luaL_error(L, "refused by the conversion");
        return {};
    }
    static int Match(lua_State*, int) { return kExact; }
};

namespace {

struct Thrower {
    static int calls;
    static void Std() { throw std::runtime_error("boom from C++"); }
    static void Own() { throw scriptbind::Error("our own error"); }
    static void Null() {
        engine::Ref<engine::GameObject> gone;
        gone->SetActive(true);
    }
    static void Converting(std::string longText, Sentinel, Refusing) {
        (void)longText;
        ++calls;
    }
    // A raw function that calls back into a failing script function without protection.
    static int CallsBack(lua_State* L) {
        Sentinel s;
        std::string keep(100, 'x');
        lua_pushvalue(L, 1);
        lua_call(L, 0, 0);
        ++calls;
        return 0;
    }
    // A raw function that reports failure the layer's way instead of raising.
    static int Reports(lua_State* L) {
        try {
            throw std::runtime_error("reported failure");
        } catch (const std::exception& e) {
            return scriptbind::ErrorResult(L, e);
        }
    }
    int Value() const { throw std::logic_error("getter failed"); }
    Thrower() = default;
    explicit Thrower(int) { throw std::invalid_argument("bad construction"); }
};
int Thrower::calls = 0;

struct ErrorsTest : LuaTest {
    void SetUp() override {
        LuaTest::SetUp();
        Thrower::calls = 0;
        Sentinel::alive = 0;
        Class<Thrower>(L, "Thrower")
            .Constructor<>()
            .Constructor<int>()
            .Function("Std", &Thrower::Std)
            .Function("Own", &Thrower::Own)
            .Function("Null", &Thrower::Null)
            .Function("Converting", &Thrower::Converting)
            .RawFunction("CallsBack", &Thrower::CallsBack)
            .RawFunction("Reports", &Thrower::Reports)
            .Property("Value", &Thrower::Value);
    }
};

}  // namespace

TEST_F(ErrorsTest, CppExceptionsBecomeLuaErrorsWithTheirText) {
    const std::pair<const char*, const char*> cases[] = {
        {"Thrower.Std()", "boom from C++"},
        {"Thrower.Own()", "our own error"},
        {"Thrower.Null()", "The object has been destroyed or was never set"},
        {"return Thrower.New().Value", "getter failed"},
        {"Thrower.New(1)", "bad construction"},
    };
    for (auto& [code, text] : cases) EXPECT_EQ(ErrorOf(code), text) << code;
}

TEST_F(ErrorsTest, ALuaErrorInsideABoundFunctionUnwindsItsCppFrames) {
    // The conversion of the third argument raises after two were converted: both are destroyed.
    EXPECT_NE(ErrorOf("Thrower.Converting(string.rep('y', 200), 0, 0)").find("refused by the conversion"),
              std::string::npos);
    EXPECT_EQ(Sentinel::alive, 0);
    // A script error raised below a raw function reaches the script's pcall unchanged.
    EXPECT_NE(ErrorOf("Thrower.CallsBack(function() error('from the script') end)").find("from the script"),
              std::string::npos);
    EXPECT_EQ(Sentinel::alive, 0);
    EXPECT_EQ(Thrower::calls, 0);
    // The state is still sound.
    EXPECT_EQ(RunAs<lua_Integer>("Thrower.CallsBack(function() end) return 1"), 1);
    EXPECT_EQ(Thrower::calls, 1);
}

TEST_F(ErrorsTest, ARawFunctionCanReportFailureAsFalseAndTheText) {
    EXPECT_EQ(RunAs<std::string>("local ok, e = Thrower.Reports() return tostring(ok) .. ':' .. e"),
              "false:reported failure");
}

namespace {
// Operations on a scene object that report their own failures: the object may arrive as null.
int Renamed(engine::GameObject* go, const std::string& name, int& length) {
    if (!go) throw std::invalid_argument("Rename: the object is null");
    go->SetName(name);
    length = static_cast<int>(name.size());
    return 1;
}
}  // namespace

TEST_F(ErrorsTest, AMethodWithErrorResultReportsFailuresAndStillRaisesForBadArguments) {
    Class<engine::Object>(L, "engine.Object");
    Class<engine::GameObject, engine::Object>(L, "engine.GameObject")
        .Function("New", [] { return engine::GameObject::Create("made"); })
        .MethodWithErrorResult("Rename", &Renamed)
        .MethodWithErrorResult("Rename", [](engine::GameObject* go) {
            int length = 0;
            return Renamed(go, "default", length) + length;
        });
    // Results, out values and overloads by count as Method gives them.
    EXPECT_EQ(RunAs<std::string>("go = engine.GameObject.New() local r, n = go:Rename('abc') return r .. ',' .. n"),
              "1,3");
    EXPECT_EQ(RunAs<lua_Integer>("return go:Rename()"), 8);
    // A destroyed object reaches the function as null: false and the text, nothing raised.
    engine::Object::DestroyImmediate(engine::GameObject::Find("default"));
    EXPECT_EQ(RunAs<std::string>("local ok, e = go:Rename('x') return tostring(ok) .. ':' .. e"),
              "false:Rename: the object is null");
    // A value that does not convert is the caller's mistake: it raises.
    EXPECT_NE(ErrorOf("engine.GameObject.New():Rename({})").find("bad argument #1 to"), std::string::npos);
}
