// The script server: registration lists, the module loader, running text and the error
// function with its hook.
#include "common/temp_dir.h"
#include "lua_fixture.h"

namespace {

// Registers notes, text and loaders with the script server, then checks what ran, what was logged,
// what the hook received and how high the Lua stack stands. The lists are added through free
// functions that take no Lua state, so they outlast one test's server and are removed by id in
// TearDown. A list must be added before Init, which runs the registered functions. The module
// loader and the error hook are also set through free functions, and later require and RunText
// calls reach them.
struct ServerTest : LuaTest {
    void TearDown() override {
        // A noted function holds a raw pointer to this fixture. Left registered, it would be run
        // by a later test's Init after the fixture is gone.
        for (int id : listIds) scriptbind::RemoveRegistrationList(id);
        LuaTest::TearDown();
    }
    // The callback keeps its own copy of the functions, since the parameter is gone by the time
    // Init asks for the list.
    void AddList(int order, std::vector<scriptbind::RegisterFunction> fns) {
        listIds.push_back(scriptbind::AddRegistrationList(order, [fns] { return fns; }));
    }
    // The returned function ignores the Lua state and only appends its name to ran, so ran shows
    // the order of execution.
    scriptbind::RegisterFunction Note(std::string name) {
        return [this, name](lua_State*) { ran.push_back(name); };
    }
    std::vector<int> listIds;
    std::vector<std::string> ran;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST_F(ServerTest, InitRunsTheListsInAscendingOrderThenCompletes) {
    // The lists are added as 3, 0, 2, 1, 1, so the expected sequence can come only from sorting by
    // order, with ties kept as added.
    AddList(3, {Note("custom")});
    AddList(0, {Note("engine-a"), Note("engine-b")});
    AddList(2, {Note("tween")});
    AddList(1, {Note("ui-first")});
    AddList(1, {Note("ui-second")});  // equal order: the order of adding
    // Order -1 would put this list first. It is removed before Init, so "gone" must neither run
    // nor count towards the progress total.
    int removed =
        scriptbind::AddRegistrationList(-1, [this] { return std::vector<scriptbind::RegisterFunction>{Note("gone")}; });
    scriptbind::RemoveRegistrationList(removed);
    std::vector<std::pair<int, int>> progress;
    server->Init([this] { ran.push_back("complete"); },
                 [&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_EQ(ran, (std::vector<std::string>{"engine-a", "engine-b", "ui-first", "ui-second", "tween", "custom",
                                             "complete"}));
    // Progress counts functions, not lists: five lists hold 1 + 2 + 1 + 1 + 1 = 6 functions,
    // giving six reports that end at 6 of 6.
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));

    // A second Init logs an error and does not call its completion callback, so the last note is
    // still the one from the first run.
    server->Init([this] { ran.push_back("again"); });
    EXPECT_EQ(ran.back(), "complete");
    EXPECT_TRUE(Logged(engine::LogType::Error, "initialised already"));
}

TEST_F(ServerTest, AFailingRegistrationIsLoggedAndTheRestStillRun) {
    // The two failures take different routes, a C++ exception and an error raised through the Lua
    // API. Each has to be caught per function for "after" to run.
    AddList(0, {Note("before"), [](lua_State*) { throw scriptbind::Error("class X cannot register"); },
                [](lua_State* L) { luaL_error(L, "a Lua error while registering"); }, Note("after")});
    bool completed = false;
    server->Init([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(Logged(engine::LogType::Error, "class X cannot register"));
    EXPECT_TRUE(Logged(engine::LogType::Error, "a Lua error while registering"));
    // Neither failure may leave its error value on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ServerTest, RequireAsksPreloadThenTheLoaderThenLuasPathSearchers) {
    testsupport::TempDir dir;
    dir.Write("onpath.lua", "return 'from the path'");
    dir.Write("both.lua", "return 'path should lose'");
    // The path names only the temporary directory, so a module found by Lua's own searcher must be
    // one of the two files written above.
    Run("package.path = '" + (dir / "?.lua") + "'");
    std::vector<std::string> asked;
    scriptbind::SetModuleLoader([&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        // Recorded before any answer is chosen, so asked also lists the names the loader declines.
        asked.push_back(name);
        if (name == "pre" || name == "both") return Bytes("return 'from the loader'");
        // The chunk returns the name that require passes it and its own source. The leading @ is
        // how Lua marks a source as a file name, which error messages then show without the @.
        if (name == "ui.login.view") return Bytes("return {name = ..., source = debug.getinfo(1, 'S').source}");
        // An empty optional means the loader does not have the module, and the search goes on to
        // the path.
        return std::nullopt;
    });
    Run("package.preload.pre = function() return 'from preload' end");
    EXPECT_EQ(RunAs<std::string>("return require('pre')"), "from preload");
    EXPECT_EQ(RunAs<std::string>("return require('both')"), "from the loader");
    EXPECT_EQ(RunAs<std::string>("return require('onpath')"), "from the path");
    EXPECT_EQ(RunAs<std::string>("local m = require('ui.login.view') return m.name .. ' ' .. m.source"),
              "ui.login.view @ui.login.view");
    // "pre" is absent although the loader could serve it, because a preload hit ends the search.
    // "onpath" is present because the loader is asked before the path.
    EXPECT_EQ(asked, (std::vector<std::string>{"both", "onpath", "ui.login.view"}));
    EXPECT_NE(ErrorOf("require('missing')").find("no module 'missing' from the module loader"), std::string::npos);
}

TEST_F(ServerTest, ModulesThatCannotLoadRaiseInRequire) {
    scriptbind::SetModuleLoader([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        if (name == "broken") return Bytes("return +");
        // ESC followed by "Lua" is the signature of a precompiled chunk. The loader takes source
        // text only, so this is refused before any of it runs.
        if (name == "binary") return Bytes("\x1bLua\x53");
        // An exception from the loader becomes a Lua error in require, with its text on an
        // indented line below the module name.
        throw std::runtime_error("archive is unreadable");
    });
    EXPECT_NE(ErrorOf("require('broken')").find("error loading module 'broken' from the module loader"),
              std::string::npos);
    EXPECT_NE(ErrorOf("require('binary')").find("attempt to load a binary chunk"), std::string::npos);
    EXPECT_NE(ErrorOf("require('other')")
                  .find("error loading module 'other' from the module loader:\n\tarchive is unreadable"),
              std::string::npos);
}

TEST_F(ServerTest, RunTextGivesTheResultOrNilAndErrorsReachTheHookWithATraceback) {
    std::vector<std::string> hooked;
    scriptbind::SetErrorHook([&](const std::string& text) { hooked.push_back(text); });
    scriptbind::Value table = server->RunText("return {Update = function() end}");
    ASSERT_TRUE(table.Is<scriptbind::TableRef>());
    EXPECT_TRUE(table.As<scriptbind::TableRef>()->Find<scriptbind::FunctionRef>("Update").has_value());
    EXPECT_EQ(*server->RunText("return 6 * 7").As<lua_Integer>(), 42);
    EXPECT_TRUE(hooked.empty());

    // The = in the chunk name tells Lua to show the rest as it stands, hence "main:1:" in the
    // message.
    EXPECT_TRUE(server->RunText("local function inner() error('script failed') end inner()", "=main").IsNil());
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_NE(hooked[0].find("main:1: script failed"), std::string::npos);
    EXPECT_NE(hooked[0].find("stack traceback:"), std::string::npos);
    // The frame of inner can be named only because the error function runs before the stack
    // unwinds.
    EXPECT_NE(hooked[0].find("in local 'inner'"), std::string::npos);
    EXPECT_TRUE(Logged(engine::LogType::Error, "main:1: script failed"));

    // Text that does not compile never starts running, yet it must reach the hook once, just like
    // a runtime error, and give nil.
    EXPECT_TRUE(server->RunText("return +").IsNil());
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_NE(hooked[1].find("unexpected symbol"), std::string::npos);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ServerTest, TheErrorFunctionDescribesAnyErrorValue) {
    std::vector<std::string> hooked;
    scriptbind::SetErrorHook([&](const std::string& text) { hooked.push_back(text); });
    // A table without __tostring is described by its type. The next one supplies its own text,
    // which is used instead.
    server->RunText("error({})");
    server->RunText("error(setmetatable({}, {__tostring = function() return 'custom text' end}))");
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_NE(hooked[0].find("(error object is a table value)"), std::string::npos);
    EXPECT_NE(hooked[1].find("custom text"), std::string::npos);
}

TEST_F(ServerTest, AHookThatFailsInScriptCodeIsNotCalledAgainForItsOwnError) {
    // As the script host does: the hook calls a script handler without protection.
    int calls = 0;
    scriptbind::SetErrorHook([&](const std::string&) {
        ++calls;
        lua_getglobal(L, "handler");
        // This call is unprotected, so the handler's error leaves the hook and has to be stopped
        // by the error function around it. The count goes up first, so a second entry would show
        // as 2.
        lua_call(L, 0, 0);
    });
    Run("function handler() error('the handler failed too') end");
    EXPECT_TRUE(server->RunText("error('first')").IsNil());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Logged(engine::LogType::Error, "first"));
    // The hook's own error is withheld from the hook but still logged, so neither text is lost.
    EXPECT_TRUE(Logged(engine::LogType::Error, "the handler failed too"));
    // Later errors reach the hook again.
    server->RunText("error('second')");
    EXPECT_EQ(calls, 2);
}

TEST_F(ServerTest, NativeCodeCanCallWithTheErrorHandlerReference) {
    std::string hooked;
    scriptbind::SetErrorHook([&](const std::string& text) { hooked = text; });
    int ref = server->GetErrorHandlerRef();
    EXPECT_EQ(ref, scriptbind::GetErrorHandlerRef(L));
    // Native callers and the layer's own calls use the one error function.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    scriptbind::PushErrorHandler(L);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    Run("function fails() error('native caller') end");
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_getglobal(L, "fails");
    // With no arguments the function is at -1 and the handler just below it at -2. With n
    // arguments the handler would be at -(n + 2).
    EXPECT_EQ(lua_pcall(L, 0, 0, -2), LUA_ERRRUN);
    // What lua_pcall leaves on the stack is the handler's return value, so native callers get the
    // traceback too.
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("stack traceback:"), std::string::npos);
    EXPECT_NE(hooked.find("native caller"), std::string::npos);
    lua_settop(L, 0);

    lua_getglobal(L, "fails");
    // Unlike the raw call above, PCall reports failure by its result alone and leaves no message
    // to pop.
    EXPECT_FALSE(scriptbind::PCall(L, 0, 0));
    EXPECT_EQ(lua_gettop(L), 0);
    Run("function adds(a, b) return a + b end");
    lua_getglobal(L, "adds");
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    ASSERT_TRUE(scriptbind::PCall(L, 2, 1));
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    // Only the sum remains, so a successful PCall leaves nothing of its own beneath the results.
    EXPECT_EQ(lua_gettop(L), 1);
}
