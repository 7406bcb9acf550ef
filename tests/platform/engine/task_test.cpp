/*
 * Checks when coroutine tasks run, wait, stop and fail. Starting one, through the main TaskRunner
 * or a component, runs it at once up to its first suspension; a Step then plays one frame, with an
 * optional length in seconds, and resumes the tasks whose wait is over. The coroutines report
 * progress through pointers to locals of the test, so those locals have to outlive the last
 * resumption.
 */
#include "engine_fixture.h"

using namespace engine;

using TaskTest = EngineTest;

namespace {
// Adds one number per resumption, so the list tells how far the task got: 1 at the start, 2 after
// one frame, 3 after two, which also ends it.
Task Steps(std::vector<int>* out) {
    out->push_back(1);
    co_await WaitForNextFrame();
    out->push_back(2);
    co_await WaitForNextFrame();
    out->push_back(3);
}

Task Child(std::vector<int>* out) {
    out->push_back(10);
    co_await WaitForNextFrame();
    out->push_back(11);
}

Task Parent(std::vector<int>* out) {
    out->push_back(0);
    co_await Child(out);
    out->push_back(1);  // the same frame the child ended
    co_await WaitForNextFrame();
    out->push_back(2);
}

Task Throws(bool* after) {
    co_await WaitForNextFrame();
    throw std::runtime_error("task failed");
    *after = true;
}
}  // namespace

TEST_F(TaskTest, StartRunsToTheFirstSuspensionAtOnce) {
    std::vector<int> out;
    auto h = TaskRunner::Main().Start(Steps(&out));
    EXPECT_EQ(out, std::vector<int>{1});
    Step();
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    Step();
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(h.IsDone());
}

TEST_F(TaskTest, ATaskStartedInsideAFrameIsNotResumedInTheSamePass) {
    std::vector<int> out;
    Player::Instance().AddHook(FramePhase::Update, [&] {
        // The frame check keeps later frames from starting more tasks. Were the new task resumed
        // in the pass that started it, the first Step would already give 1, 2.
        if (Time::frameCount() == 1) TaskRunner::Main().Start(Steps(&out));
    });
    Step();
    EXPECT_EQ(out, std::vector<int>{1});
    Step();
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
}

TEST_F(TaskTest, AwaitedTaskRunsAsPartOfTheAwaitingOne) {
    std::vector<int> out;
    auto h = TaskRunner::Main().Start(Parent(&out));
    EXPECT_EQ(out, (std::vector<int>{0, 10}));
    Step();
    EXPECT_EQ(out, (std::vector<int>{0, 10, 11, 1}));
    Step();
    EXPECT_EQ(out, (std::vector<int>{0, 10, 11, 1, 2}));
    EXPECT_TRUE(h.IsDone());
}

TEST_F(TaskTest, SecondsFollowTheManualClock) {
    bool woke = false;
    auto t = [](bool* w) -> Task {
        co_await WaitForSeconds(1.0f);
        *w = true;
    };
    TaskRunner::Main().Start(t(&woke));
    Step(0.5);
    EXPECT_FALSE(woke);
    // 0.5 + 0.49 is 0.99, just short of the second; the next 0.02 makes 1.01.
    Step(0.49);
    EXPECT_FALSE(woke);
    Step(0.02);
    EXPECT_TRUE(woke);
}

TEST_F(TaskTest, ConditionIsCheckedFromTheNextFrame) {
    bool flag = true, woke = false;
    auto t = [](bool* f, bool* w) -> Task {
        co_await WaitUntil([f] { return *f; });
        *w = true;
    };
    TaskRunner::Main().Start(t(&flag, &woke));
    EXPECT_FALSE(woke);
    flag = false;
    Step();
    EXPECT_FALSE(woke);
    flag = true;
    Step();
    EXPECT_TRUE(woke);
}

TEST_F(TaskTest, StopIsSilentAndDestroysTheAwaitedChildToo) {
    struct Guard {
        int* dtors;
        ~Guard() { ++*dtors; }
    };
    int dtors = 0;
    bool reached = false;
    auto child = [](int* d, bool* r) -> Task {
        Guard g{d};
        co_await WaitForSeconds(10);
        *r = true;
    };
    auto parent = [&](int* d, bool* r) -> Task {
        Guard g{d};
        co_await child(d, r);
        *r = true;
    };
    auto h = TaskRunner::Main().Start(parent(&dtors, &reached));
    TaskRunner::Main().Stop(h);
    EXPECT_TRUE(h.IsDone());
    // One guard lives in the parent's coroutine frame and one in the suspended child's; Stop
    // destroys both before another frame is played.
    EXPECT_EQ(dtors, 2);
    Step(20);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(logs.empty());
}

TEST_F(TaskTest, AnExceptionEndsThatTaskOnlyAndIsLogged) {
    bool after = false;
    std::vector<int> out;
    auto bad = TaskRunner::Main().Start(Throws(&after));
    auto good = TaskRunner::Main().Start(Steps(&out));
    Step();
    EXPECT_TRUE(bad.IsDone());
    EXPECT_FALSE(after);
    EXPECT_TRUE(Logged(LogType::Exception, "task failed"));
    // The good task was started after the failing one and still advances in the same Step: the
    // exception does not cut the pass short.
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    EXPECT_FALSE(good.IsDone());
}

TEST_F(TaskTest, AChildsExceptionReachesTheParent) {
    bool caught = false;
    auto parent = [](bool* c) -> Task {
        bool unused = false;
        try {
            co_await Throws(&unused);
        } catch (const std::runtime_error&) {
            *c = true;
        }
    };
    TaskRunner::Main().Start(parent(&caught));
    Step();
    EXPECT_TRUE(caught);
}

TEST_F(TaskTest, ComponentTasksStopWithTheComponent) {
    struct Host : MonoBehaviour {};
    GameObject* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    std::vector<int> out;
    auto h = host->StartCoroutine(Steps(&out));
    go->SetActive(false);  // deactivation stops them too
    EXPECT_TRUE(h.IsDone());
    go->SetActive(true);
    auto h2 = host->StartCoroutine(Steps(&out));
    Object::Destroy(go);
    Step();  // the task pass comes before the deferred destroy
    EXPECT_TRUE(h2.IsDone());
    // The first run adds 1 and is stopped by the deactivation. The second adds 1, then 2 in the
    // Step, before the destroy at the end of that frame stops it short of 3.
    EXPECT_EQ(out, (std::vector<int>{1, 1, 2}));
}

TEST_F(TaskTest, ATaskThatStopsItselfEndsAtItsSuspension) {
    TaskHandle self;
    int after = 0;
    auto t = [](TaskHandle* s, int* a) -> Task {
        co_await WaitForNextFrame();
        TaskRunner::Main().Stop(*s);
        ++*a;  // still runs: the stop takes effect at the next suspension
        co_await WaitForNextFrame();
        ++*a;
    };
    // The task reads self through its pointer only after its first wait, by which time Start has
    // returned and the handle is assigned.
    self = TaskRunner::Main().Start(t(&self, &after));
    Step();
    Step();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(self.IsDone());
}
