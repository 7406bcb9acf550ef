// Waits and time limits on the engine clock (a manual clock: no test waits for real), in
// seconds of each time source and in frames of each frame source.
#include "bt_fixture.h"

namespace {

class WaitsTest : public BtTest {
protected:
    void Start(const std::string& root) {
        Run("LoadRoot(" + root + ") agent = MakeAgent() agent:btsetcurrent('case')");
    }
    char Tick() { return "ISFR"[RunAs<lua_Integer>("return agent:btexec()")]; }
    void Use(const char* field, const char* value) {
        Run(std::string("local c = ws.config c.") + field + " = " + value + " ws.config = c");
    }
};

}  // namespace

TEST_F(WaitsTest, AWaitEndsWhenItsSecondsHavePassed) {
    Start("{type='Wait', seconds=1}");
    EXPECT_EQ(Tick(), 'R');
    for (int i = 0; i < 9; ++i) {
        Step(0.1);
        EXPECT_EQ(Tick(), 'R') << i;
    }
    Step(0.1);  // ten steps of 0.1 s make the second despite rounding
    EXPECT_EQ(Tick(), 'S');
    EXPECT_EQ(Tick(), 'R');  // a new wait starts
}

TEST_F(WaitsTest, GameTimeStopsWithTheTimeScaleAndTheOtherSourcesDoNot) {
    Start("{type='Wait', seconds=1}");
    engine::Time::SetTimeScale(0);
    EXPECT_EQ(Tick(), 'R');
    Step(2);
    EXPECT_EQ(Tick(), 'R');  // paused game time

    Use("timeSource", "bt.TimeSource.UnscaledTime");
    Start("{type='Wait', seconds=1}");
    EXPECT_EQ(Tick(), 'R');
    Step(1);
    EXPECT_EQ(Tick(), 'S');

    // Real time is read at each tick, not at frame start.
    Use("timeSource", "bt.TimeSource.RealTime");
    Start("{type='Wait', seconds=1}");
    EXPECT_EQ(Tick(), 'R');
    clock.Advance(1);
    EXPECT_EQ(Tick(), 'S');
    engine::Time::SetTimeScale(1);
}

TEST_F(WaitsTest, FramesCountEngineFramesOrTheAgentsOwnTicks) {
    Start("{type='WaitFrames', frames=2}");
    EXPECT_EQ(Tick(), 'R');
    EXPECT_EQ(Tick(), 'R');  // ticks within one frame do not count
    Step();
    EXPECT_EQ(Tick(), 'R');
    Step();
    EXPECT_EQ(Tick(), 'S');

    Use("frameSource", "bt.FrameSource.AgentTicks");
    Start("{type='WaitFrames', frames=2}");
    EXPECT_EQ(Tick(), 'R');
    EXPECT_EQ(Tick(), 'R');
    EXPECT_EQ(Tick(), 'S');
}

TEST_F(WaitsTest, ATimeLimitAbortsAChildThatRunsTooLong) {
    Start("{type='TimeLimit', seconds=1, child={type='Wait', seconds=2}}");
    EXPECT_EQ(Tick(), 'R');
    Step(0.5);
    EXPECT_EQ(Tick(), 'R');
    Step(0.5);
    EXPECT_EQ(Tick(), 'F');
    EXPECT_EQ(RunAs<lua_Integer>("return agent.rootTask:GetChild(0):GetChild(0).status"), 0);  // aborted
    // A child that ends in time gives its own result.
    Start("{type='TimeLimit', seconds=1, child={type='Wait', seconds=0.5}}");
    EXPECT_EQ(Tick(), 'R');
    Step(0.5);
    EXPECT_EQ(Tick(), 'S');
}

TEST_F(WaitsTest, AFrameLimitCountsFrames) {
    Start("{type='FrameLimit', frames=2, child={type='WaitFrames', frames=5}}");
    EXPECT_EQ(Tick(), 'R');
    Step();
    EXPECT_EQ(Tick(), 'R');
    Step();
    EXPECT_EQ(Tick(), 'F');
}

TEST_F(WaitsTest, AWaitRecordsWhenItStarted) {
    Step(3);
    Start("{type='Wait', seconds=5}");
    Tick();
    EXPECT_NEAR(RunAs<double>("return agent.rootTask:GetChild(0).startTime"), engine::Time::timeAsDouble(), 1e-9);
    EXPECT_NEAR(RunAs<double>("return ws:Now()"), engine::Time::timeAsDouble(), 1e-9);
}
