#include "script_fixture.h"

using namespace GameClient;
using engine::LogType;
using scriptbind::Value;

TEST_F(ScriptTest, ModuleNamesMapToFilesUnderTheRawFolder) {
    Script("ui/login/view.lua", "return 'view'");
    Script("single.lua", "return 'single'");
    ASSERT_TRUE(Load("return {}"));
    EXPECT_EQ(ScriptManager::ModuleFileName("ui.login.view"), "ui/login/view.lua");
    EXPECT_EQ(Eval("return require('ui.login.view')"), "view");
    EXPECT_EQ(Eval("return require('single')"), "single");
    // A missing raw file is no error of the host: require goes on to Lua's own searchers.
    logs.clear();
    std::string missing = Eval("return require('no.such')");
    EXPECT_NE(missing.find("no module 'no.such' from the module loader"), std::string::npos) << missing;
    EXPECT_FALSE(Logged(LogType::Error, "Can't Find File"));
    // Names are scripts' input: an absolute path never reaches the file system.
    dir.Write("outside.lua", "return 'escaped'");
    // With ".lua" added this names a file that exists, so only the refusal of absolute paths keeps
    // its text out.
    std::string absolute = Eval("return require('" + dir.str() + "/outside')");
    EXPECT_EQ(absolute.find("escaped"), std::string::npos);
    EXPECT_TRUE(Logged(LogType::Error, "is not a relative path"));
}

TEST_F(ScriptTest, InitCreatesTheStateAndTheErrorHandlerOnce) {
    EXPECT_EQ(host().GetLuaState(), nullptr);
    EXPECT_EQ(host().GetLuaErrorHandler(), LUA_NOREF);
    host().Init();
    lua_State* L = host().GetLuaState();
    ASSERT_NE(L, nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, host().GetLuaErrorHandler());
    EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
    lua_pop(L, 1);
    host().Init();  // scripts can call it: the state they run in stays
    EXPECT_EQ(host().GetLuaState(), L);
}

TEST_F(ScriptTest, TheMainModuleRunsOnceHoweverOftenLoadingIsStarted) {
    ASSERT_TRUE(Load("runs = (runs or 0) + 1 return {}"));
    host().StartLoadScript();
    host().Init();
    host().StartLoadScript();
    EXPECT_EQ(Eval("return runs"), "1");
}

TEST_F(ScriptTest, AMainModuleThatGivesNoTableLeavesTheHostLoading) {
    struct Case {
        const char* main;
        const char* scriptError;
    };
    const Case cases[] = {{"return 5", nullptr}, {"error('main broke')", "main broke"}, {"this is not lua", "syntax"}};
    for (const auto& c : cases) {
        Renew();
        logs.clear();
        EXPECT_FALSE(Load(c.main)) << c.main;
        EXPECT_TRUE(Logged(LogType::Error, "ScriptManager: Load main.lua Error!")) << c.main;
        if (c.scriptError) {
            EXPECT_TRUE(Logged(LogType::Warning, c.scriptError)) << c.main;
        }
        EXPECT_FALSE(host().CallFunction("Init"));
        // A second start does not run main again.
        host().StartLoadScript();
        EXPECT_EQ(Count(LogType::Error, "Load main.lua Error!"), 1) << c.main;
    }
}

TEST_F(ScriptTest, CallFunctionByName) {
    EXPECT_FALSE(host().CallFunction("Init"));  // no state yet
    host().Init();
    EXPECT_FALSE(host().CallFunction("Init"));  // not loaded yet
    EXPECT_TRUE(logs.empty());
    ASSERT_TRUE(Load(R"(
        local M = { count = 3, sub = {} }
        function M.Init() inits = (inits or 0) + 1 end
        function M.One(a) got1 = tostring(a) end
        function M.Two(a, b) got2 = tostring(a) .. ',' .. tostring(b) end
        function M.Fail() error('boom in Fail') end
        function M.None() end
        function M.Single() return 7 end
        function M.Many() return 1, 'two', true end
        return M)"));

    EXPECT_TRUE(host().CallFunction("Init"));
    EXPECT_EQ(Eval("return inits"), "1");
    EXPECT_TRUE(host().CallFunction("One", true));
    EXPECT_EQ(Eval("return got1"), "true");
    EXPECT_TRUE(host().CallFunction("Two", Value("x"), Value(2)));
    EXPECT_EQ(Eval("return got2"), "x,2");

    for (const char* name : {"Missing", "count", "sub"}) {
        logs.clear();
        EXPECT_FALSE(host().CallFunction(name)) << name;
        EXPECT_TRUE(Logged(LogType::Error, std::string("ScriptManager : Function ") + name + " Not Found!")) << name;
    }

    logs.clear();
    EXPECT_TRUE(host().CallFunction("Fail"));
    EXPECT_TRUE(Logged(LogType::Error, "boom in Fail"));
    EXPECT_TRUE(Logged(LogType::Warning, "boom in Fail"));

    Value result(5);
    EXPECT_TRUE(host().CallFunction("None", result));
    EXPECT_TRUE(result.IsNil());
    EXPECT_TRUE(host().CallFunction("Single", result));
    ASSERT_TRUE(result.Is<lua_Integer>());
    EXPECT_EQ(*result.As<lua_Integer>(), 7);
    EXPECT_TRUE(host().CallFunction("Many", result));
    const auto* many = result.As<Value::Array>();
    ASSERT_TRUE(many);
    ASSERT_EQ(many->size(), 3u);
    EXPECT_EQ(*(*many)[1].As<std::string>(), "two");
    EXPECT_TRUE(host().CallFunction("Fail", result));
    EXPECT_TRUE(result.IsNil());
    EXPECT_FALSE(host().CallFunction("Missing", result));
    EXPECT_TRUE(result.IsNil());
    EXPECT_EQ(lua_gettop(host().GetLuaState()), 0);
}

// Calls by name keep the names they were given, never the functions: every call sees the main
// table as it is now, through a raw look-up, whatever names came before.
TEST_F(ScriptTest, CallsByNameSeeTheMainTableAsItIsNow) {
    ASSERT_TRUE(Load(R"(
        local M = setmetatable({}, { __index = function(t, k) return function() inherited = k end end })
        function M.Tick() ticks = (ticks or 0) + 1 end
        M["with\0nul"] = function() nul = true end
        M[string.rep("long", 20)] = function() long = true end
        return M)"));
    const std::string nul("with\0nul", 8), with("with", 4), longName = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "long";
        return s;
    }();
    EXPECT_TRUE(host().CallFunction("Tick"));
    ASSERT_EQ(Eval("return ticks"), "1");
    // The same name again, once scripts replaced the function and then removed it.
    ASSERT_EQ(Eval("local M = require('main') M.Tick = function() replaced = true end"), "nil");
    EXPECT_TRUE(host().CallFunction("Tick"));
    EXPECT_EQ(Eval("return ticks"), "1");
    EXPECT_EQ(Eval("return replaced"), "true");
    ASSERT_EQ(Eval("require('main').Tick = nil"), "nil");
    logs.clear();
    EXPECT_FALSE(host().CallFunction("Tick"));
    EXPECT_TRUE(Logged(LogType::Error, "ScriptManager : Function Tick Not Found!"));
    EXPECT_EQ(Eval("return inherited"), "nil") << "the look-up went through __index";

    // A name is its bytes, a NUL or more than the interpreter interns included.
    EXPECT_TRUE(host().CallFunction(nul));
    EXPECT_EQ(Eval("return nul"), "true");
    EXPECT_FALSE(host().CallFunction(with));
    EXPECT_TRUE(host().CallFunction(longName));
    EXPECT_EQ(Eval("return long"), "true");

    // Many more names than the host keeps: each still finds its own function.
    std::string define = "local M = require('main') for i = 1, 100 do M['F' .. i] = function() last = i end end";
    ASSERT_EQ(Eval(define), "nil");
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 100; ++i) {
            ASSERT_TRUE(host().CallFunction("F" + std::to_string(i))) << i;
            ASSERT_EQ(Eval("return last"), std::to_string(i));
        }
    EXPECT_EQ(lua_gettop(host().GetLuaState()), 0);
}

// A kept name matches only a name of the same bytes: names of each length that differ from a
// kept one in one byte (first, middle, last) call their own functions.
TEST_F(ScriptTest, AKeptNameMatchesOnlyTheSameBytes) {
    ASSERT_TRUE(Load("return {}"));
    auto define = [&](const std::string& name) {
        ASSERT_EQ(Eval("require('main')['" + name + "'] = function() called = '" + name + "' end"), "nil");
    };
    for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24}) {
        const std::string kept(length, 'a');
        define(kept);
        ASSERT_TRUE(host().CallFunction(kept));
        for (size_t at : {size_t{0}, length / 2, length - 1}) {
            std::string other = kept;
            other[at] = 'z';
            define(other);
            EXPECT_TRUE(host().CallFunction(other)) << other;
            EXPECT_EQ(Eval("return called"), other);
            EXPECT_TRUE(host().CallFunction(kept.c_str()));
            EXPECT_EQ(Eval("return called"), kept);
        }
    }
}

TEST_F(ScriptTest, UpdateGoesThroughTheKeptFunction) {
    ASSERT_TRUE(Load("local M = {} function M.Update() ticks = (ticks or 0) + 1 end return M"));
    host().OnUpdate();
    host().OnUpdate();
    EXPECT_EQ(Eval("return ticks"), "2");

    Renew();
    ASSERT_TRUE(Load("return {}"));
    logs.clear();
    host().OnUpdate();
    EXPECT_TRUE(logs.empty());
    EXPECT_FALSE(host().CallFunction("Update"));
    EXPECT_TRUE(Logged(LogType::Error, "ScriptManager : Function Update Not Found!"));
}

TEST_F(ScriptTest, ScriptErrorsReachTheTracebackGlobalOnceLoaded) {
    Script("early.lua", "__G__TRACEBACK__ = function(t) early = t end error('before load')");
    ASSERT_TRUE(Load(R"(
        pcall(require, 'early')
        local M = {}
        function M.Fail() error('late failure') end
        return M)"));
    EXPECT_EQ(Eval("return early"), "nil");  // errors during the load only warn
    Eval("__G__TRACEBACK__ = function(t) seen = t end");
    EXPECT_TRUE(host().CallFunction("Fail"));
    std::string seen = Eval("return seen");
    EXPECT_NE(seen.find("late failure"), std::string::npos);
    EXPECT_NE(seen.find("stack traceback"), std::string::npos);

    // A strict-globals metatable on _G does not make the look-up raise.
    Eval("__G__TRACEBACK__ = nil setmetatable(_G, {__index = function(_, k) error('undefined ' .. k) end})");
    logs.clear();
    EXPECT_TRUE(host().CallFunction("Fail"));
    EXPECT_EQ(Count(LogType::Error, "undefined"), 0);
}

TEST_F(ScriptTest, AFailingTracebackHandlerIsLoggedOnceAndKeepsTheOriginalError) {
    ASSERT_TRUE(Load(R"(
        local M = {}
        function M.Fail() error('original error') end
        return M)"));
    Eval("__G__TRACEBACK__ = function(t) calls = (calls or 0) + 1 error('handler broke') end");
    logs.clear();
    EXPECT_TRUE(host().CallFunction("Fail"));
    EXPECT_EQ(Eval("return calls"), "1");
    EXPECT_EQ(Count(LogType::Error, "handler broke"), 1);
    EXPECT_EQ(Count(LogType::Error, "original error"), 1);
    EXPECT_EQ(Count(LogType::Warning, "original error"), 1);
    // The host still calls and reports normally afterwards.
    EXPECT_TRUE(host().CallFunction("Fail"));
    EXPECT_EQ(Eval("return calls"), "2");
}

TEST_F(ScriptTest, TracebackForTheCrashDump) {
    EXPECT_FALSE(host().GetLuaTraceback());
    host().Init();
    auto text = host().GetLuaTraceback();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("stack traceback"), std::string::npos);
    // Scripts may replace debug.traceback; a broken one gives way to the interpreter's own.
    for (const char* replacement : {"debug.traceback = function() error('no') end",
                                    "debug.traceback = function() return {} end", "debug = nil"}) {
        Eval(replacement);
        text = host().GetLuaTraceback();
        ASSERT_TRUE(text) << replacement;
        EXPECT_NE(text->find("stack traceback"), std::string::npos) << replacement;
        EXPECT_EQ(lua_gettop(host().GetLuaState()), 0);
    }
}

TEST_F(ScriptTest, CollectorControl) {
    EXPECT_EQ(host().GetMemory(), 0);
    EXPECT_EQ(host().RunGC(0), 0);
    host().StopGC();
    ASSERT_TRUE(Load("return {}"));
    lua_State* L = host().GetLuaState();
    host().StopGC();
    EXPECT_EQ(lua_gc(L, LUA_GCISRUNNING, 0), 0);
    int before = host().GetMemory();
    Eval("junk = {} for i = 1, 20000 do junk[i] = {i} end junk = nil");
    EXPECT_GT(host().GetMemory(), before + 100);
    EXPECT_EQ(host().RunGC(0), 0);
    EXPECT_LE(host().GetMemory(), before + 50);
    EXPECT_EQ(lua_gc(L, LUA_GCISRUNNING, 0), 0);  // a full collection leaves it stopped

    // Incremental steps until one finishes a cycle.
    Eval("junk = {} for i = 1, 20000 do junk[i] = {i} end junk = nil");
    int finished = 0;
    for (int i = 0; i < 10000 && !finished; ++i) finished = host().RunGC(10);
    EXPECT_EQ(finished, 1);

    // A failing finaliser is reported, not thrown through the host().
    Eval("setmetatable({}, {__gc = function() error('gc broke') end})");
    logs.clear();
    EXPECT_EQ(host().RunGC(0), 0);
    EXPECT_TRUE(Logged(LogType::Error, "gc broke"));
}
