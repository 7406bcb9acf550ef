/*
 * Checks, frame by frame, the order in which the task queue starts, polls and ends its tasks.
 * FakeTask writes its callbacks into a shared journal, and Frame clears that journal, runs one
 * Update and returns what was written, so a test states a frame as a list of strings. Update works
 * from the head of the queue, and a task that starts in one frame is first polled in a later one.
 * The running count and its limit are static, so SetUp and TearDown both restore them.
 */
#include "assets/asset_task.h"

#include <memory>
#include <string>
#include <vector>

#include "../platform/engine/engine_fixture.h"

using namespace GameClient;

namespace {

// A task whose work takes a given number of polls; it records what the queue did to it.
struct FakeTask : AssetTask {
    std::string name;
    int type;
    bool solo;
    int pollsNeeded;
    // One list shared by the tasks of a test, which preserves the order of events across tasks.
    std::vector<std::string>* journal;
    // While this is null a visit takes no time, so the time limit plays no part in the test.
    engine::ManualClock* clock = nullptr;
    double costSeconds = 0;  // time each visit takes
    bool refuseStart = false;
    int polls = 0;

    FakeTask(std::string n, int t, bool s, int p, std::vector<std::string>* j)
        : name(std::move(n)), type(t), solo(s), pollsNeeded(p), journal(j) {}
    void Spend() {
        if (clock) clock->Advance(costSeconds);
    }
    bool OnStart() override {
        Spend();
        // A refused start still costs its time but leaves no journal entry, so it shows only as a
        // gap in the frame.
        if (refuseStart) return false;
        journal->push_back(name + ".start");
        return true;
    }
    bool OnUpdate() override {
        Spend();
        journal->push_back(name + ".poll");
        // With pollsNeeded at 1 the first poll finishes the task; with 2 the first returns false
        // and the second true.
        return ++polls >= pollsNeeded;
    }
    void OnEnd() override { journal->push_back(name + ".end"); }
    void OnReset() override { journal->push_back(name + ".reset"); }
    int TaskType() const override { return type; }
    bool IsSolo() const override { return solo; }
};

struct SchedulerTest : EngineTest {
    AssetTaskManager queue;
    std::vector<std::string> j;
    void SetUp() override {
        EngineTest::SetUp();
        AssetTask::CurTaskNum = 0;
        AssetTask::SetMaxTaskNum(5);
    }
    void TearDown() override {
        AssetTask::CurTaskNum = 0;
        AssetTask::SetMaxTaskNum(5);
        EngineTest::TearDown();
    }
    // Hands back the task so that a test can still change it, for example its clock or
    // refuseStart, before the next frame.
    std::shared_ptr<FakeTask> Add(const std::string& name, int type, bool solo = false, int polls = 1) {
        auto t = std::make_shared<FakeTask>(name, type, solo, polls, &j);
        queue.AddTask(t);
        return t;
    }
    std::vector<std::string> Frame() {
        j.clear();
        queue.Update();
        return j;
    }
};

using V = std::vector<std::string>;
}  // namespace

TEST_F(SchedulerTest, EmptyQueueReturnsAtOnce) {
    EXPECT_EQ(Frame(), V{});
    EXPECT_EQ(queue.GetTaskNum(), 0);
}

TEST_F(SchedulerTest, ATaskStartsInOneVisitAndEndsInALaterOne) {
    Add("a", 1);
    EXPECT_EQ(Frame(), V{"a.start"});
    // The count covers running tasks only: it rises at the start and falls at the end.
    EXPECT_EQ(AssetTask::CurTaskNum, 1);
    EXPECT_EQ(Frame(), (V{"a.poll", "a.end", "a.reset"}));
    EXPECT_EQ(queue.GetTaskNum(), 0);
    EXPECT_EQ(AssetTask::CurTaskNum, 0);
}

TEST_F(SchedulerTest, AnotherKindWaitsUntilEverythingAheadHasLeft) {
    Add("a", 1);
    Add("b", 1, false, 2);
    Add("c", 2);
    EXPECT_EQ(Frame(), (V{"a.start", "b.start"}));
    // a leaves; b is the head now but c still has a predecessor of another kind.
    EXPECT_EQ(Frame(), (V{"a.poll", "a.end", "a.reset", "b.poll"}));
    // b leaves in this run, so c becomes the head and is visited in the same frame.
    EXPECT_EQ(Frame(), (V{"b.poll", "b.end", "b.reset", "c.start"}));
}

TEST_F(SchedulerTest, ASoloTaskRunsOnlyAtTheHeadAndAlone) {
    Add("a", 1);
    Add("s", 3, true);
    Add("b", 1);
    // b is of a's kind, but the solo task stands between them, so b waits too.
    EXPECT_EQ(Frame(), V{"a.start"});
    EXPECT_EQ(Frame(), (V{"a.poll", "a.end", "a.reset", "s.start"}));
    EXPECT_EQ(Frame(), (V{"s.poll", "s.end", "s.reset", "b.start"}));
}

// Two ordinary tasks of one kind would start in the same frame; being solo is what holds s2 back
// until s1 has left.
TEST_F(SchedulerTest, TwoSoloTasksOfTheSameKindDoNotRunSideBySide) {
    Add("s1", 3, true);
    Add("s2", 3, true);
    EXPECT_EQ(Frame(), V{"s1.start"});
    EXPECT_EQ(Frame(), (V{"s1.poll", "s1.end", "s1.reset", "s2.start"}));
}

TEST_F(SchedulerTest, TheRunningLimitHoldsBackStartsButNotEnds) {
    AssetTask::SetMaxTaskNum(2);
    for (const char* n : {"a", "b", "c"}) Add(n, 1);
    EXPECT_EQ(Frame(), (V{"a.start", "b.start"}));
    // a and b end; each end frees a slot, so c starts in the same run.
    EXPECT_EQ(Frame(), (V{"a.poll", "a.end", "a.reset", "b.poll", "b.end", "b.reset", "c.start"}));
}

TEST_F(SchedulerTest, ALimitOfZeroOrLessStartsNothingWhileRunningTasksStillFinish) {
    Add("a", 1);
    EXPECT_EQ(Frame(), V{"a.start"});
    Add("b", 1);
    // In the turn with limit 0, a ends and the running count falls to 0. b must still not start,
    // neither at 0 of 0 nor at 0 of -3.
    for (int limit : {0, -3}) {
        AssetTask::SetMaxTaskNum(limit);
        auto f = Frame();
        EXPECT_EQ(std::count(f.begin(), f.end(), "b.start"), 0) << limit;
    }
    EXPECT_EQ(queue.GetTaskNum(), 1);  // a left, b waits
}

TEST_F(SchedulerTest, ATaskThatCannotStartKeepsItsPlaceAndOthersOfItsKindGoOn) {
    auto a = Add("a", 1);
    a->refuseStart = true;
    Add("b", 1);
    EXPECT_EQ(Frame(), V{"b.start"});
    a->refuseStart = false;
    // a is visited before b again, which shows that the refused start did not move it to the back.
    EXPECT_EQ(Frame(), (V{"a.start", "b.poll", "b.end", "b.reset"}));
}

TEST_F(SchedulerTest, TheRunStopsOnceMoreThanTwoMillisecondsHavePassed) {
    // Each visit costs 1.5 ms: the check before the second visit sees 1 ms (goes on), the one
    // before the third sees 3 ms (stops).
    for (const char* n : {"a", "b", "c", "d"}) {
        auto t = Add(n, 1);
        t->clock = &clock;
        t->costSeconds = 0.0015;
    }
    EXPECT_EQ(Frame(), (V{"a.start", "b.start"}));
    // Each run begins at the head again, so a and b finish before c and d get any time.
    EXPECT_EQ(Frame(), (V{"a.poll", "a.end", "a.reset", "b.poll", "b.end", "b.reset"}));
    EXPECT_EQ(Frame(), (V{"c.start", "d.start"}));
}

TEST_F(SchedulerTest, ExactlyTwoMillisecondsStillGoesOn) {
    for (const char* n : {"a", "b", "c"}) {
        auto t = Add(n, 1);
        t->clock = &clock;
        t->costSeconds = 0.001;
    }
    // The check before c sees exactly 2 ms, which is not more than the limit, so c is visited as
    // well.
    EXPECT_EQ(Frame(), (V{"a.start", "b.start", "c.start"}));
}

TEST_F(SchedulerTest, NodesOfFinishedTasksAreReused) {
    Add("a", 1);
    // The first frame starts the task and the second ends it; only then does its node become
    // spare, to be taken by the next AddTask.
    Frame();
    Frame();
    EXPECT_EQ(queue.SpareNodeCount(), 1u);
    Add("b", 1);
    EXPECT_EQ(queue.SpareNodeCount(), 0u);
}
