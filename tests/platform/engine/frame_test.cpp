/*
 * Runs whole frames on the fixture's manual clock and checks what happens in each and in what
 * order. Most tests create components, point them at a local list, call Step and compare the list
 * with the expected sequence. Log messages are seen in two ways: the fixture's sink gets them as
 * they are logged, while subscribers wait for a frame. The last test leaves Step aside and lets
 * the player's own loop run to its end.
 */
#include "engine_fixture.h"

using namespace engine;

namespace {
struct Recorder : MonoBehaviour {
    // Has to be set before the first Step, since the callbacks use it unchecked. AddComponent does
    // not call any of these three, so setting it right afterwards is early enough.
    std::vector<std::string>* out = nullptr;
    void Update() override { out->push_back("Update"); }
    void LateUpdate() override { out->push_back("LateUpdate"); }
    void OnGUI() override { out->push_back("OnGUI"); }
};
}  // namespace

using FrameTest = EngineTest;

// Where a phase has both, the component callbacks and waiting tasks come before the hooks: Update
// before UpdateHook, task before Tasks, OnGUI before GuiHook.
TEST_F(FrameTest, PhasesRunInTheDocumentedOrder) {
    std::vector<std::string> order;
    auto& player = Player::Instance();
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::Messages, "Messages"},     {FramePhase::Input, "Input"},
        {FramePhase::Update, "UpdateHook"},     {FramePhase::Tasks, "Tasks"},
        {FramePhase::Invokes, "Invokes"},       {FramePhase::Tweens, "Tweens"},
        {FramePhase::LateUpdate, "LateHook"},   {FramePhase::Layout, "Layout"},
        {FramePhase::Render, "Render"},         {FramePhase::Gui, "GuiHook"},
        {FramePhase::EndOfFrame, "EndOfFrame"}, {FramePhase::Destroy, "Destroy"}};
    // Register in reverse to show that the phase, not the registration, decides.
    for (int i = 11; i >= 0; --i)
        player.AddHook(phases[i].first, [&order, name = phases[i].second] { order.push_back(name); });
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    r->out = &order;
    // The list comes in as a parameter, which the coroutine keeps in its own frame, and not as a
    // capture, which would live in the lambda object. The loop has no end, so the task is still
    // waiting when the test is over.
    auto task = [](std::vector<std::string>* o) -> Task {
        for (;;) {
            co_await WaitForNextFrame();
            o->push_back("task");
            co_await WaitForEndOfFrame();
            o->push_back("endOfFrameTask");
        }
    };
    // Started before the frame, the task gets through both of its waits in this one Step and then
    // waits for the next frame, so each of its entries appears once.
    TaskRunner::Main().Start(task(&order));
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"Messages", "Input", "Update", "UpdateHook", "task", "Tasks", "Invokes",
                                               "Tweens", "LateUpdate", "LateHook", "Layout", "Render", "OnGUI",
                                               "GuiHook", "endOfFrameTask", "EndOfFrame", "Destroy"}));
}

TEST_F(FrameTest, LogMessagesReachSubscribersOncePerFrameFromAnyThread) {
    std::vector<std::string> got;
    Debug::Subscribe([&](const LogMessage& m) { got.push_back(m.message); });
    std::thread t([] { Debug::LogWarning("from a thread"); });
    // Joined before the main thread logs, which fixes the order of the two messages.
    t.join();
    Debug::Log("main");
    // Nothing has been delivered yet; subscribers are called on the next frame, in the order of
    // logging.
    EXPECT_TRUE(got.empty());
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{"from a thread", "main"}));
    Debug::SetLogEnabled(false);
    Debug::Log("dropped");
    Step();
    // The message logged while logging was off is lost, not kept back: the count stays at two
    // after another frame.
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(FrameTest, ErrorsCarryAStackAndPlainLogsDoNot) {
    Debug::LogError("bad");
    Debug::Log("fine");
    // No Step is needed here, because the sink is called at once.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_FALSE(logs[0].stack.empty());
    EXPECT_TRUE(logs[1].stack.empty());
}

TEST_F(FrameTest, AnExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    struct Thrower : MonoBehaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> order;
    GameObject::Create("t")->AddComponent<Thrower>();
    // Added after the thrower. If the exception had cut the updates short, the first entry would
    // be LateUpdate instead of Update.
    GameObject::Create("r")->AddComponent<Recorder>()->out = &order;
    Step();
    EXPECT_TRUE(Logged(LogType::Exception, "boom"));
    EXPECT_EQ(order.front(), "Update");
}

TEST_F(FrameTest, InvokeRepeatingFollowsGameTimeAndCancels) {
    struct Presser : MonoBehaviour {
        int calls = 0;
        Presser() {
            // Invokes go by name, so the method has to be declared under that name first. Invoking
            // an undeclared one, as with "Missing" below, logs an error at once.
            DeclareInvokable("Tick", [this] { ++calls; });
        }
    };
    auto* p = GameObject::Create("p")->AddComponent<Presser>();
    Step(0.1);
    // First call after 0.3 s, then one every 0.1 s: none at 0.2, one at 0.3, and three by 0.5.
    p->InvokeRepeating("Tick", 0.3f, 0.1f);
    Step(0.2);
    EXPECT_EQ(p->calls, 0);
    Step(0.1);  // 0.3 s after
    EXPECT_EQ(p->calls, 1);
    Step(0.1);
    Step(0.1);
    EXPECT_EQ(p->calls, 3);
    p->CancelInvoke("Tick");
    Step(0.1);
    EXPECT_EQ(p->calls, 3);
    EXPECT_FALSE(p->IsInvoking("Tick"));
    p->Invoke("Missing", 0);
    EXPECT_TRUE(Logged(LogType::Error, "Missing"));
}

// Quit comes before Run, so none of the 100 frames allowed is run, yet both callbacks are. They
// are done when Run returns, which is why a local list is enough here.
TEST_F(FrameTest, ShutdownRunsQuitThenDestroy) {
    struct Q : MonoBehaviour {
        std::vector<std::string>* out;
        void OnApplicationQuit() override { out->push_back("quit"); }
        void OnDestroy() override { out->push_back("destroy"); }
    };
    std::vector<std::string> ev;
    GameObject::Create("q")->AddComponent<Q>()->out = &ev;
    Application::Quit();
    int frames = Player::Instance().Run(100);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(ev, (std::vector<std::string>{"quit", "destroy"}));
}
