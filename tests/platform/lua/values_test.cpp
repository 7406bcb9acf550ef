// Values converted both ways between C++ and scripts.
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lua_fixture.h"
#include "platform/lua/value.h"

using scriptbind::Class;

namespace {

// Scripts see a scoped enum as its plain number: Echo.Col(2) takes and returns 2, the value of
// Green.
enum class Color : int { Red = 1, Green = 2 };

// Echo functions: each hands its argument back, so one script call checks both directions.
struct Echo {
    static bool Bool(bool v) { return v; }
    static int32_t I32(int32_t v) { return v; }
    static uint32_t U32(uint32_t v) { return v; }
    static uint16_t U16(uint16_t v) { return v; }
    static int64_t I64(int64_t v) { return v; }
    static float F(float v) { return v; }
    static double D(double v) { return v; }
    static std::string Str(const std::string& v) { return v; }
    // Counts bytes rather than stopping at a zero byte, so 'a\0b' gives 3.
    static size_t Len(std::string_view v) { return v.size(); }
    // Adding one to each byte shows that the result comes from C++. The bytes 1, 2, 255 become 2,
    // 3, 0, as 255 wraps round, and the zero must survive the way back.
    static std::vector<uint8_t> Bytes(std::vector<uint8_t> v) {
        for (auto& b : v) b = static_cast<uint8_t>(b + 1);
        return v;
    }
    // Multiplying by ten tells a value that went through C++ from an absent one: 4 gives 40, while
    // nil stays nil.
    static std::optional<int> Opt(std::optional<int> v) { return v ? std::optional<int>(*v * 10) : std::nullopt; }
    static Color Col(Color c) { return c; }
    // The added element proves that the script gets a table built from the returned vector. Map
    // does the same with an added key.
    static std::vector<std::string> Vec(std::vector<std::string> v) {
        v.push_back("end");
        return v;
    }
    static std::map<std::string, int> Map(std::map<std::string, int> m) {
        m["added"] = 1;
        return m;
    }
    static std::unordered_map<int, std::string> IntMap(std::unordered_map<int, std::string> m) { return m; }
    static scriptbind::Value Any(scriptbind::Value v) { return v; }
    // Only the address matters. The target is static, so the handle stays valid for the whole run,
    // and IsHandle compares it without reading through it.
    static void* Handle() { return &handleTarget; }
    static bool IsHandle(void* p) { return p == &handleTarget; }
    static inline int handleTarget = 0;
};

// Binds Echo into the test's Lua state, so that test scripts can call its functions as
// Echo.Name(...).
struct ValuesTest : LuaTest {
    void SetUp() override {
        // The base goes first because the registration below needs the Lua state L.
        LuaTest::SetUp();
        Class<Echo>(L, "Echo")
            .Function("Bool", &Echo::Bool)
            .Function("I32", &Echo::I32)
            .Function("U32", &Echo::U32)
            .Function("U16", &Echo::U16)
            .Function("I64", &Echo::I64)
            .Function("F", &Echo::F)
            .Function("D", &Echo::D)
            .Function("Str", &Echo::Str)
            .Function("Len", &Echo::Len)
            .Function("Bytes", &Echo::Bytes)
            .Function("Opt", &Echo::Opt)
            .Function("Col", &Echo::Col)
            .Function("Vec", &Echo::Vec)
            .Function("Map", &Echo::Map)
            .Function("IntMap", &Echo::IntMap)
            .Function("Any", &Echo::Any)
            .Function("Handle", &Echo::Handle)
            .Function("IsHandle", &Echo::IsHandle);
    }
};

}  // namespace

TEST_F(ValuesTest, ValuesRoundTrip) {
    // Each pair is a Lua expression and the text its result should have. An expected text with a
    // backslash is itself Lua source, with the escape left for Lua to read.
    const std::pair<const char*, const char*> cases[] = {
        {"tostring(Echo.Bool(true))", "true"},
        {"tostring(Echo.Bool(nil))", "false"},
        {"Echo.I32(-2147483648)", "-2147483648"},
        {"Echo.I32(7.0)", "7"},  // an integral float is an integer
        {"Echo.U32(4294967295)", "4294967295"},
        {"Echo.U16(65535)", "65535"},
        {"Echo.I64(math.maxinteger)", "9223372036854775807"},
        {"Echo.F(0.5)", "0.5"},
        {"Echo.D(1e300)", "1e+300"},
        {"Echo.Str('a\\0b')", "a\\0b"},  // checked by length below
        {"Echo.Len('a\\0b')", "3"},
        {"Echo.Str(12)", "12"},  // a number reads as its text, as in Lua
        {"Echo.Bytes('\\1\\2\\255')", "\\2\\3\\0"},
        {"tostring(Echo.Opt(nil))", "nil"},
        {"Echo.Opt(4)", "40"},
        {"Echo.Col(2)", "2"},
        {"table.concat(Echo.Vec({'a', 'b'}), ',')", "a,b,end"},
        {"(function() local m = Echo.Map({x = 2}) return m.x + m.added end)()", "3"},
        {"Echo.IntMap({[5] = 'five'})[5]", "five"},
        {"Echo.Any('s') .. Echo.Any(3) .. tostring(Echo.Any(nil)) .. Echo.Any({7})[1]", "s3nil7"},
    };
    for (auto& [expr, expected] : cases) {
        // The outer tostring makes Lua format the result, so numbers are compared in Lua's own
        // spelling, such as 1e+300.
        std::string code = std::string("return tostring(") + expr + ")";
        if (std::string(expected).find('\\') != std::string::npos) {
            // Compare raw bytes by building the expected string in Lua.
            code = std::string("return ") + expr + " == '" + expected + "'";
            // The comparison happens inside Lua, so zero bytes take part in it and only a boolean
            // has to be converted.
            EXPECT_TRUE(RunAs<bool>(code)) << expr;
        } else {
            EXPECT_EQ(RunAs<std::string>(code), expected) << expr;
        }
    }
}

TEST_F(ValuesTest, NativeHandlesAreLightUserdata) {
    EXPECT_EQ(RunAs<std::string>("return type(Echo.Handle())"), "userdata");
    EXPECT_TRUE(RunAs<bool>("return Echo.IsHandle(Echo.Handle())"));
    // A handle is accepted only as light userdata. A table is refused before IsHandle runs.
    EXPECT_NE(ErrorOf("Echo.IsHandle({})").find("light userdata expected, got table"), std::string::npos);
}

TEST_F(ValuesTest, ValuesThatDoNotFitAreArgumentErrors) {
    // Each pair is a call and a part of the error it must raise. The integer limits are tried one
    // step outside: 2147483648 is one above the largest int32, 65536 one above the largest uint16.
    // Nested failures also say where they are, as in element [2] or key.
    const std::pair<const char*, const char*> cases[] = {
        {"Echo.I32(2147483648)", "bad argument #1 to 'Echo.I32' (value 2147483648 is out of range for int32)"},
        {"Echo.U32(-1)", "value -1 is out of range for uint32"},
        {"Echo.U16(65536)", "value 65536 is out of range for uint16"},
        {"Echo.I32(1.5)", "number has no integer representation"},
        {"Echo.I32('7')", "number expected, got string"},  // no numeric strings for numbers
        {"Echo.F('0.5')", "number expected, got string"},
        {"Echo.Bool(0)", "boolean expected, got number"},
        {"Echo.Str({})", "string expected, got table"},
        {"Echo.Bytes(5)", "string expected, got number"},
        {"Echo.Vec({'a', {}})", "bad argument #1 to 'Echo.Vec' (element [2]: string expected, got table)"},
        {"Echo.Map({x = 'no'})", "value: number expected, got string"},
        {"Echo.Map({[{}] = 2})", "key: string expected, got table"},
        {"Echo.I32()", "number expected, got no value"},
    };
    // The call is run again only to print its actual error when the check fails.
    for (auto& [call, message] : cases)
        EXPECT_NE(ErrorOf(call).find(message), std::string::npos) << call << ": " << ErrorOf(call);
}

TEST_F(ValuesTest, ValueHoldsEachScriptTypeAndPushesItBack) {
    // Starting from an empty stack makes the indices 1 to 7 below match the order of the pushes.
    lua_settop(L, 0);
    Run("t = {1, 2} f = function() end");
    lua_getglobal(L, "t");
    lua_getglobal(L, "f");
    lua_pushinteger(L, 5);
    lua_pushnumber(L, 2.5);
    lua_pushliteral(L, "s");
    lua_pushboolean(L, 1);
    // Full userdata has no C++ counterpart of its own here, so it comes back as a general
    // Reference.
    lua_newuserdata(L, 1);
    EXPECT_TRUE(scriptbind::Value::FromStack(L, 1).Is<scriptbind::TableRef>());
    EXPECT_TRUE(scriptbind::Value::FromStack(L, 2).Is<scriptbind::FunctionRef>());
    // Integers and floats stay apart: 5 is held as a lua_Integer and the 2.5 below as a double.
    EXPECT_EQ(*scriptbind::Value::FromStack(L, 3).As<lua_Integer>(), 5);
    EXPECT_EQ(*scriptbind::Value::FromStack(L, 4).As<double>(), 2.5);
    EXPECT_EQ(*scriptbind::Value::FromStack(L, 5).As<std::string>(), "s");
    EXPECT_EQ(*scriptbind::Value::FromStack(L, 6).As<bool>(), true);
    EXPECT_TRUE(scriptbind::Value::FromStack(L, 7).Is<scriptbind::Reference>());
    // Only seven values were pushed. An index above the top reads as nil instead of failing.
    EXPECT_TRUE(scriptbind::Value::FromStack(L, 8).IsNil());
    lua_settop(L, 0);

    // Push turns the nested arrays into nested tables counted from 1, so 3.5 is found at a[3][1].
    scriptbind::Value array(scriptbind::Value::Array{1, "two", scriptbind::Value::Array{3.5}});
    array.Push(L);
    lua_setglobal(L, "a");
    EXPECT_EQ(RunAs<std::string>("return a[1] .. a[2] .. a[3][1]"), "1two3.5");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ValuesTest, EngineValueTypesAreTablesOfTheirFields) {
    // Without a name, this adds to the Echo class that SetUp registered. The two Pick functions
    // share one name, and the argument decides which of them runs.
    Class<Echo>(L)
        .Function("V3", [](engine::Vector3 v) { return v * 2; })
        .Function("C32", [](engine::Color32 c) { return c; })
        .Function("Pick", [](float) { return std::string("number"); })
        .Function("Pick", [](engine::Vector2) { return std::string("vector"); });
    // Without a value metatable in the state, plain tables; extra fields are ignored.
    EXPECT_EQ(RunAs<std::string>("local v = Echo.V3({x = 1, y = 2, z = 3, w = 9}) "
                                 "return v.x .. ' ' .. v.y .. ' ' .. v.z .. ' ' .. tostring(getmetatable(v))"),
              "2.0 4.0 6.0 nil");
    // The float 255.0 is accepted for an integer field because it has an integral value, and it
    // comes back as an integer.
    EXPECT_EQ(RunAs<std::string>("local c = Echo.C32({r = 1, g = 2, b = 3, a = 255.0}) return math.type(c.a) .. c.a"),
              "integer255");
    // 1 fits only the float overload and the table with x and y only the vector one.
    EXPECT_EQ(RunAs<std::string>("return Echo.Pick(1) .. Echo.Pick({x = 1, y = 2})"), "numbervector");
    // One bad field rejects the whole table, and the message names the field and the type found
    // there.
    EXPECT_NE(ErrorOf("Echo.V3({x = 1, y = 'two', z = 3})")
                  .find("bad argument #1 to 'Echo.V3' (field 'y' of the engine.Vector3 is no number (got string))"),
              std::string::npos);
    EXPECT_NE(ErrorOf("Echo.C32({r = 1, g = 2, b = 3, a = -1})").find("field 'a' of the engine.Color32 is no integer"),
              std::string::npos);
    // A metatable set for the type goes on every table pushed from then on.
    Run("meta = {__index = {Sum = function(v) return v.x + v.y + v.z end}}");
    // SetValueMetatable takes the metatable from the top of the stack, so it has to be pushed
    // first.
    lua_getglobal(L, "meta");
    scriptbind::SetValueMetatable<engine::Vector3>(L);
    // V3 doubles each field, so Sum adds 2 + 2 + 2 = 6. The method is found through the metatable
    // on the returned table, not on the one passed in.
    EXPECT_EQ(RunAs<lua_Number>("return Echo.V3({x = 1, y = 1, z = 1}):Sum()"), 6.0);
}
