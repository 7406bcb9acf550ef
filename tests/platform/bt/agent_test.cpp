// The runtime from C++ alone, without scripts: an agent whose last owner lets go of it in the
// middle of its own tick.
#include "../engine/engine_fixture.h"
#include "platform/bt/tree.h"
#include "platform/bt/workspace.h"

using namespace engine::bt;

namespace {
using AgentTest = EngineTest;
}  // namespace

TEST_F(AgentTest, AnAgentReleasedDuringItsTickFinishesTheTick) {
    auto ws = Workspace::Create();
    auto meta = AgentMeta::Create("Unit");
    meta->AddMethod("Drop", std::nullopt);
    meta->AddMethod("After", std::nullopt);
    ws->AddAgentMeta(meta);
    std::string error;
    ASSERT_EQ(ws->LoadJson(R"({"name": "t", "agentType": "Unit", "root": {"type": "Sequence", "children": [
                                 {"type": "Action", "method": "Drop"}, {"type": "Action", "method": "After"}]}})",
                           error),
              LoadResult::Ok)
        << error;
    std::shared_ptr<Agent> owner = Agent::Create(ws, "Unit", "unit");
    std::weak_ptr<Agent> watch = owner;
    Agent* agent = owner.get();
    bool after = false;
    owner->RegisterMethod("Drop", [&](Agent&, const std::vector<Value>&) {
        owner.reset();  // say, a manager erasing the unit from a callback
        return MethodResult{};
    });
    owner->RegisterMethod("After", [&](Agent& a, const std::vector<Value>&) {
        after = a.name() == "unit";
        return MethodResult{};
    });
    ASSERT_TRUE(owner->SetCurrentTree("t", error)) << error;
    EXPECT_EQ(agent->Exec(), Status::Success);
    EXPECT_TRUE(after);
    EXPECT_TRUE(watch.expired());  // released once the tick is over
}
