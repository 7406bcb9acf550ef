#include "core/game_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/instance_set.h"

using namespace GameClient;

namespace {
// Borrows the log, which must outlive the state. The enter line is written before onEnter runs, so
// whatever a nested change logs comes after it.
struct Journal : GameStateBase {
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> onEnter;
    Journal(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void StateEnter() override {
        log->push_back(name + ".enter");
        if (onEnter) onEnter();
    }
    void StateUpdate() override { log->push_back(name + ".update"); }
    void StateQuit() override { log->push_back(name + ".quit"); }
};

struct StateMachineTest : ::testing::Test {
    engine::InstanceSet instances;  // a fresh machine for each test, made as the composition root makes it
    std::vector<GameStateID> entered;
    GameStateMachine& m =
        engine::InstanceSet::Make<GameStateMachine>([this](GameStateID id) { entered.push_back(id); });
    std::vector<std::string> log;
};
}  // namespace

TEST_F(StateMachineTest, ChangingToTheCurrentStateQuitsAndEntersItAgain) {
    m.AddState(GameStateID::Init, std::make_shared<Journal>(&log, "init"));
    m.Update();  // no current state: nothing
    m.ChangeState(GameStateID::Init);
    m.Update();
    // Changing to the same id is not skipped: the state quits and enters again.
    m.ChangeState(GameStateID::Init);
    EXPECT_EQ(log, (std::vector<std::string>{"init.enter", "init.update", "init.quit", "init.enter"}));
}

TEST_F(StateMachineTest, AStateMayChangeStateFromItsEnter) {
    auto a = std::make_shared<Journal>(&log, "a");
    auto b = std::make_shared<Journal>(&log, "b");
    a->onEnter = [this] { m.ChangeState(GameStateID::Loading); };
    m.AddState(GameStateID::CheckRes, a);
    m.AddState(GameStateID::Loading, b);
    m.ChangeState(GameStateID::CheckRes);
    m.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.quit", "b.enter", "b.update"}));
    EXPECT_EQ(entered, (std::vector<GameStateID>{GameStateID::CheckRes, GameStateID::Loading}));
    EXPECT_EQ(m.currentId(), GameStateID::Loading);
}

TEST_F(StateMachineTest, UnknownAndDuplicateIdsRaiseAndChangeNothing) {
    m.AddState(GameStateID::Init, std::make_shared<Journal>(&log, "init"));
    m.ChangeState(GameStateID::Init);
    EXPECT_THROW(m.ChangeState(GameStateID::Playing), std::out_of_range);
    // A null state is acceptable under a free id, so the throw here is due to the id being taken.
    EXPECT_THROW(m.AddState(GameStateID::Init, nullptr), std::invalid_argument);
    EXPECT_EQ(m.currentId(), GameStateID::Init);
    EXPECT_EQ(log, (std::vector<std::string>{"init.enter"}));
}

TEST_F(StateMachineTest, ANullStateIsAcceptedAndChangingToItDoesNothing) {
    m.AddState(GameStateID::Init, std::make_shared<Journal>(&log, "init"));
    m.AddState(GameStateID::RequestPermissions, nullptr);
    m.ChangeState(GameStateID::Init);
    m.ChangeState(GameStateID::RequestPermissions);
    EXPECT_EQ(m.currentId(), GameStateID::Init);
    // Init is not even quit, since its log would then show "init.quit".
    EXPECT_EQ(log, (std::vector<std::string>{"init.enter"}));
}

TEST(GameStateNames, RoundTrip) {
    // Covers the ids with values 0 to 9; a state added beyond them needs a higher bound here.
    for (int i = 0; i < 10; ++i) {
        auto id = static_cast<GameStateID>(i);
        EXPECT_EQ(ParseGameStateID(GameStateName(id)), id);
    }
    EXPECT_FALSE(ParseGameStateID("playing"));
}
