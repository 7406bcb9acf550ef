// The engine's lists run in order 0, 1, 2, ahead of the shell's registry at 3, and the later
// lists build on the classes of the earlier ones.
#include "../lua/lua_fixture.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/lua_engine/registration_lists.h"

namespace {

struct ListOrderTest : LuaTest {
    void TearDown() override {
        for (int id : probes) scriptbind::RemoveRegistrationList(id);
        LuaTest::TearDown();
    }
    // A list of one function, added after the engine's lists: at equal order it runs after
    // them. It notes which of the engine's groups exist by then.
    void Probe(int order) {
        probes.push_back(scriptbind::AddRegistrationList(order, [this, order] {
            return std::vector<scriptbind::RegisterFunction>{[this, order](lua_State* L) {
                std::string seen = std::to_string(order) + ":";
                for (const char* path : {"engine.GameObject", "engine.ui.Image", "engine.tween.Tween"}) {
                    engine::script::PushPath(L, path);
                    seen += lua_istable(L, -1) ? "1" : "0";
                    lua_pop(L, 1);
                }
                notes.push_back(seen);
            }};
        }));
    }
    std::vector<int> probes;
    std::vector<std::string> notes;
};

}  // namespace

TEST_F(ListOrderTest, EngineThenUiThenTweensThenTheShell) {
    engine::script::InstallRegistrationLists();
    engine::script::InstallRegistrationLists();  // once per process: the second adds nothing
    for (int order : {3, 2, 1, 0, -1}) Probe(order);
    server->Init({});
    EXPECT_EQ(notes, (std::vector<std::string>{"-1:000", "0:100", "1:110", "2:111", "3:111"}));
    EXPECT_TRUE(logs.empty()) << logs.front().message;
    // The UI's rectangle is a transform, and tween shortcuts became methods of the engine's transform.
    EXPECT_EQ(RunAs<std::string>("local go = engine.GameObject.New('x') go:AddComponent('Image') "
                                 "return getmetatable(go.transform).__name .. ' ' .. type(go.transform.DOMove) .. ' ' "
                                 ".. type(go.transform.SetParent)"),
              "engine.ui.RectTransform function function");
}
