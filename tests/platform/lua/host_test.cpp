// The road of a script host on this layer: hooks set, server started, main module required
// through the module loader, its functions called by name, errors handed to the scripts'
// traceback handler once loading has finished.
#include <map>

#include "lua_fixture.h"
#include "platform/lua/value.h"

using scriptbind::FunctionRef;
using scriptbind::TableRef;

using HostTest = LuaTest;

TEST_F(HostTest, AScriptHostLoadsTheMainModuleAndCallsItsFunctionsByName) {
    const std::map<std::string, std::string> files = {
        {"main.lua", R"(
            local util = require('lib.util')
            local M = {}
            function M.Update() frames = (frames or 0) + 1 end
            function M.Pair(a) return a, util.twice(a) end
            function M.Fail() error('in Fail') end
            __G__TRACEBACK__ = function(text) seen = text end
            return M)"},
        {"lib/util.lua", "return {twice = function(x) return 2 * x end}"},
    };
    bool loadFinish = false;
    std::vector<std::string> warnings;
    // Texts that arrive while the main module is still loading are only collected.
    // __G__TRACEBACK__ is set by main itself, so before loadFinish there may be nothing to call.
    scriptbind::SetErrorHook([&](const std::string& text) {
        warnings.push_back(text);
        if (!loadFinish) return;
        // Both paths must leave the stack level: lua_call takes the function and its one argument
        // and leaves no result, while the pop removes a value that was not a function. The
        // lua_gettop check at the end of the test relies on it.
        lua_getglobal(L, "__G__TRACEBACK__");
        if (lua_isfunction(L, -1)) {
            lua_pushlstring(L, text.data(), text.size());
            lua_call(L, 1, 0);
        } else {
            lua_pop(L, 1);
        }
    });
    scriptbind::SetModuleLoader([&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        std::string file = name;
        for (char& c : file)
            if (c == '.') c = '/';
        // By now 'lib.util' has become 'lib/util', so the key looked up is 'lib/util.lua'.
        auto it = files.find(file + ".lua");
        if (it == files.end()) return std::nullopt;
        return std::vector<uint8_t>(it->second.begin(), it->second.end());
    });

    TableRef mainTable;
    FunctionRef update;
    server->Init([&] {
        scriptbind::Value result = server->RunText("return require(\"main\")");
        // If main does not give a table, loadFinish stays false and the ASSERT after Init ends the
        // test before the empty references are used.
        if (const TableRef* t = result.As<TableRef>()) {
            mainTable = *t;
            update = t->Find<FunctionRef>("Update").value_or(FunctionRef());
            loadFinish = true;
        }
    });
    ASSERT_TRUE(loadFinish);
    update.Call();
    update.Call();
    EXPECT_EQ(RunAs<lua_Integer>("return frames"), 2);

    // Pair(21) returns 21 and util.twice(21), so index 1, counted from zero, holds 42.
    auto pair = mainTable.Find<FunctionRef>("Pair")->CallForResults(scriptbind::Value(21));
    ASSERT_TRUE(pair && pair->size() == 2);
    EXPECT_EQ(*(*pair)[1].As<lua_Integer>(), 42);
    EXPECT_FALSE(mainTable.Find<FunctionRef>("Missing").has_value());

    EXPECT_FALSE(mainTable.Find<FunctionRef>("Fail")->Call());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("main:6: in Fail"), std::string::npos) << warnings[0];
    EXPECT_EQ(RunAs<std::string>("return seen"), warnings[0]);
    EXPECT_EQ(lua_gettop(L), 0);
}
