// The runtime's block of the class registry: exactly the documented classes, each under a
// name of its own, each registered by its own function in the documented order.
#include <set>

#include "bt_fixture.h"

namespace {

class RegistryTest : public LuaTest {
protected:
    // True when `dotted` names a registered class table (class tables carry a metatable).
    bool IsClass(std::string_view dotted) {
        std::string code = "local t = _G for part in ('" + std::string(dotted) +
                           "'):gmatch('[^.]+') do if type(t) ~= 'table' then return false end t = rawget(t, part) "
                           "end return type(t) == 'table' and getmetatable(t) ~= nil";
        return RunAs<bool>(code);
    }
};

}  // namespace

TEST_F(RegistryTest, EachFunctionRegistersItsDocumentedClassInOrder) {
    const auto& functions = engine::bt::GetRegistrationFunctions();
    const auto& names = engine::bt::kClassNames;
    ASSERT_EQ(functions.size(), 164u);
    ASSERT_EQ(names.size(), 164u);
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 164u);
    for (size_t i = 0; i < functions.size(); ++i) {
        EXPECT_FALSE(IsClass(names[i])) << names[i] << " before function " << i;
        functions[i](L);
        EXPECT_TRUE(IsClass(names[i])) << names[i] << " after function " << i;
    }
    // The functions are made once and handed out again.
    EXPECT_EQ(&engine::bt::GetRegistrationFunctions(), &functions);
}

TEST_F(RegistryTest, TheClassesReachScriptsThroughTheServersRegistrationLists) {
    server.reset();
    int id = scriptbind::AddRegistrationList(3, [] { return engine::bt::GetRegistrationFunctions(); });
    server = std::make_unique<scriptbind::ScriptServer>();
    L = server->State();
    int total = 0;
    server->Init([] {}, [&](int, int all) { total = all; });
    scriptbind::RemoveRegistrationList(id);
    EXPECT_EQ(total, 164);
    EXPECT_EQ(RunAs<lua_Integer>("return bt.Status.Running"), 3);
    EXPECT_EQ(RunAs<std::string>("return bt.LoadResult.Name(bt.LoadResult.Cycle)"), "Cycle");
    EXPECT_NE(ErrorOf("bt.Status.Running = 1").find("read-only"), std::string::npos);
    EXPECT_FALSE(Logged(engine::LogType::Error, ""));
}
