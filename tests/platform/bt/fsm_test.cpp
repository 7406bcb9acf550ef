// State machines: enter and exit actions, transitions by condition and by the body's result,
// final states, and aborts.
#include "bt_fixture.h"

namespace {

class FsmTest : public BtTest {
protected:
    void SetUp() override {
        BtTest::SetUp();
        Run(R"(
            Guard = {type='FSM', initial='Idle', states={
                {name='Patrol', body=A'patrol'},
                {name='Idle', enter=N'+Idle', exit=N'-Idle', body=A'idle', transitions={
                    {to='Chase', conditions={{left={property='flag'}, op='==', right=true}}}}},
                {name='Chase', enter=N'+Chase', exit=N'-Chase', body=A'chase', transitions={
                    {to='Idle', when='Failure'},
                    {to='Done', when='Success'}}},
                {name='Done', enter=N'+Done', final='Success'}}}
        )");
    }
};

}  // namespace

TEST_F(FsmTest, TransitionsFireOnConditionsAndOnTheBodysResult) {
    Run("RunCase(Guard, {chase={R, S}}, 0)");
    auto tick = [&] { return RunAs<lua_Integer>("return agent:btexec()"); };
    EXPECT_EQ(tick(), 3);  // Idle, flag false: stays
    EXPECT_EQ(RunAs<std::string>("return agent.rootTask:GetChild(0).currentState"), "Idle");
    Run("agent:Set('flag', true)");
    EXPECT_EQ(tick(), 3);  // Idle's body runs, then the condition moves it on
    EXPECT_EQ(RunAs<std::string>("return agent.rootTask:GetChild(0).currentState"), "Chase");
    EXPECT_EQ(tick(), 3);  // Chase entered; its body is running, so neither transition fires
    EXPECT_EQ(tick(), 3);  // the body succeeded: on to Done
    EXPECT_EQ(tick(), 1);  // Done is final: the FSM succeeds as it enters it
    EXPECT_EQ(RunAs<std::string>("return table.concat(calls, ',')"),
              "+Idle,idle,idle,-Idle,+Chase,chase,chase,-Chase,+Done");
    // The next run starts again at the initial state.
    Run("agent:Set('flag', false)");
    EXPECT_EQ(tick(), 3);
    EXPECT_EQ(RunAs<std::string>("return agent.rootTask:GetChild(0).currentState"), "Idle");
}

TEST_F(FsmTest, ABodyFailureTakesTheFailureTransition) {
    EXPECT_EQ(Case("Guard", "{chase={F}}", 0), "|");
    Run("agent:Set('flag', true) for _ = 1, 2 do agent:btexec() end");
    EXPECT_EQ(RunAs<std::string>("return agent.rootTask:GetChild(0).currentState"), "Idle");
    EXPECT_EQ(RunAs<std::string>("return table.concat(calls, ',')"), "+Idle,idle,-Idle,+Chase,chase,-Chase");
}

TEST_F(FsmTest, AbortingTheTreeExitsTheCurrentState) {
    Run("RunCase(Guard, {}, 1) agent:btabort()");
    EXPECT_EQ(RunAs<std::string>("return table.concat(calls, ',')"), "+Idle,idle,-Idle");
    // Setting another tree aborts the running one the same way.
    Run("calls = {} agent:btexec() LoadRoot(A'x', 'other') agent:btsetcurrent('other')");
    EXPECT_EQ(RunAs<std::string>("return table.concat(calls, ',')"), "+Idle,idle,-Idle");
}

TEST_F(FsmTest, StatesAndTransitionsAreVisibleToScripts) {
    Run("LoadRoot(Guard)");
    EXPECT_EQ(RunAs<std::string>(R"(
        local fsm = ws:GetTree('case').root
        local chase = fsm:GetChild(2)
        local t = chase:GetTransitions()
        return fsm.initialState .. ' ' .. chase.name .. ' ' .. chase.enterMethod .. ' ' .. t[1].to .. ' ' ..
               bt.Status.Name(t[2].when) .. ' ' .. bt.Status.Name(fsm:GetChild(3).final))"),
              "Idle Chase Note Idle Success Success");
}
