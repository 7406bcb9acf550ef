#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/event_trigger_listener.h"
#include "ui/no_drawing_ray_cast.h"
#include "ui/post_effector_delegates.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Takes clicks without being a listener: a pass-on runs every click handler of its target.
struct ClickProbe : MonoBehaviour, IPointerClickHandler {
    std::vector<std::string>* log = nullptr;
    void OnPointerClick(PointerEventData&) override { log->push_back(gameObject()->name() + " handler"); }
};

struct ListenerTest : EventTest {
    void SetUp() override {
        EventTest::SetUp();
        canvas = MakeHitCanvas();
        button = Target("button", canvas->transform())->gameObject();
        Step();
    }
    // Every callback of the click listener, written to the log with its arguments.
    ClickEventTriggerListener* Listen(GameObject* go, bool longPress = true) {
        auto* l = ClickEventTriggerListener::Get(go->transform());
        std::string n = go->name();
        l->_onClick = [this, n](float x, float y) { Say(n + " click", x, y); };
        l->_onTouchDown = [this, n](float x, float y) { Say(n + " down", x, y); };
        l->_onTouchUp = [this, n](float x, float y) { Say(n + " up", x, y); };
        if (longPress) {
            l->_onLongPress = [this, n](int count) { log.push_back(n + " long " + std::to_string(count)); };
            l->_onLongPressEnd = [this, n] { log.push_back(n + " long end"); };
        }
        return l;
    }
    void Say(const std::string& what, float x, float y) {
        log.push_back(what + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }
    // Presses at the centre, holds for `seconds` in steps of 0.05 s, releases.
    void Hold(double seconds, Vector2 at = {640, 360}) {
        input.Press(0, at);
        Step(0.05);
        for (double held = 0; held + 0.05 <= seconds + 1e-9; held += 0.05) Step(0.05);
        input.Release(0);
        Step(0.05);
    }
    // Presses at the first point, moves through the others a frame apart, releases at the last.
    void Swipe(std::initializer_list<Vector2> path) {
        const Vector2* at = path.begin();
        input.Press(0, *at);
        Step();
        while (++at != path.end()) {
            input.MoveTo(0, *at);
            Step();
        }
        input.Release(0);
        Step();
    }
    void Filter(const std::string& part) {
        std::erase_if(log, [&](const std::string& s) { return s.find(part) != std::string::npos; });
    }

    Canvas* canvas = nullptr;
    GameObject* button = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(ListenerTest, AShortPressClicksAtThePointerAndALongOneOnlyCountsLongPresses) {
    Listen(button);
    Click({650, 370});
    EXPECT_EQ(log, (std::vector<std::string>{"button down 650,370", "button up 650,370", "button click 650,370"}));

    // 0.35 s: one long-press call at 0.3 s, its end on release, and no click.
    log.clear();
    Hold(0.35);
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"button long 1", "button long end"}));

    // Exactly 0.3 s is still a click: the release comes before the timer in the frame.
    log.clear();
    input.Press(0, {640, 360});
    Step(0.05);
    input.Release(0);
    Step(0.3);
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"button click 640,360"}));

    // Released in the frame that passes 0.3 s: the input comes before the timer, so the call
    // that was due fires on the release, before the touch-up, and the press is a long press.
    log.clear();
    input.Press(0, {640, 360});
    Step(0.05);
    Step(0.2);
    input.Release(0);
    Step(0.15);
    Filter(" down");
    EXPECT_EQ(log, (std::vector<std::string>{"button long 1", "button up 640,360", "button long end"}));
}

// Every press ends as exactly one of a click and a long press, whatever the frame steps.
TEST_F(ListenerTest, EveryPressIsEitherAClickOrALongPress) {
    Listen(button);
    for (double held : {0.1, 0.25, 0.29, 0.3, 0.31, 0.34, 0.39, 0.45, 0.7})
        for (double frame : {0.016, 0.05, 0.1, 0.15}) {
            log.clear();
            input.Press(0, {640, 360});
            Step(frame);
            for (double t = frame; t + frame <= held + 1e-9; t += frame) Step(frame);
            input.Release(0);
            Step(frame);
            const bool click = std::count(log.begin(), log.end(), "button click 640,360") == 1;
            const bool longPress = std::count(log.begin(), log.end(), "button long end") == 1;
            EXPECT_NE(click, longPress) << "held " << held << " in frames of " << frame;
        }
}

TEST_F(ListenerTest, LongPressCallsAreNumberedEveryTenthAndEachPressCountsFromOne) {
    auto* l = Listen(button);
    l->_onLongPressEnd = nullptr;
    l->_onClick = nullptr;
    input.Press(0, {640, 360});
    Step(0.05);
    for (int i = 1; i <= 6; ++i) Step(0.1);  // 0.1 .. 0.6 s after the press: calls at 0.3 .. 0.6
    input.Release(0);
    Step(0.05);
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"button long 1", "button long 2", "button long 3", "button long 4"}));

    log.clear();
    Hold(0.4);
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"button long 1", "button long 2"}));
}

TEST_F(ListenerTest, WithoutALongPressCallbackAnyPressClicks) {
    Listen(button, false);
    Hold(2.0);
    EXPECT_EQ(log.back(), "button click 640,360");
}

TEST_F(ListenerTest, TouchDisabledSilencesClicksAndPhasesButNotLongPresses) {
    auto* l = Listen(button);
    l->SetTouchEnabled(false);
    Click({640, 360});
    Hold(0.35);
    EXPECT_EQ(log, (std::vector<std::string>{"button long 1", "button long end"}));
}

TEST_F(ListenerTest, InvokeClickCallsTheClickCallbackAtTheOriginAndGetAddsNothingTwice) {
    auto* l = ClickEventTriggerListener::Get(button->transform());
    l->InvokeClick();  // no callback: nothing
    EXPECT_EQ(ClickEventTriggerListener::Get(button->transform()), l);
    EXPECT_EQ(button->GetComponents<ClickEventTriggerListener>().size(), 1u);
    Listen(button);
    l->InvokeClick();
    EXPECT_EQ(log, (std::vector<std::string>{"button click 0,0"}));
    EXPECT_THROW(ClickEventTriggerListener::Get(nullptr), std::invalid_argument);
}

TEST_F(ListenerTest, APassedOnClickReachesTheFirstListenerBehindThatKeepsIt) {
    // back (keeps events) lies behind middle (passes too) behind front (passes); all overlap.
    auto* back = Target("back", canvas->transform())->gameObject();
    auto* middle = Target("middle", canvas->transform())->gameObject();
    auto* front = Target("front", canvas->transform())->gameObject();
    Step();
    Listen(back);
    back->AddComponent<ClickProbe>()->log = &log;
    Listen(middle)->PassEventEnabled(true);
    Listen(front)->PassEventEnabled(true);
    Click({640, 360});
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"front click 640,360", "back click 640,360", "back handler"}));

    // The back listener judges the front's press: a short press clicks there too, though its own
    // last press (never, here) lies long ago and it takes long presses.
    Step(5.0);
    log.clear();
    Click({640, 360});
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"front click 640,360", "back click 640,360", "back handler"}));

    // Without a listener behind, nothing receives it.
    Object::DestroyImmediate(back);
    Step();
    log.clear();
    Click({640, 360});
    Filter(" down");
    Filter(" up");
    EXPECT_EQ(log, (std::vector<std::string>{"front click 640,360"}));
}

TEST_F(ListenerTest, TheLongPressTimerNeverOutlivesItsPress) {
    // The long-press callback removed during the press: the release still stops the timer.
    auto* l = Listen(button);
    input.Press(0, {640, 360});
    Step(0.05);
    l->_onLongPress = nullptr;
    input.Release(0);
    Step(0.05);
    EXPECT_FALSE(l->IsInvoking(ClickEventTriggerListener::kLongPressMethod));

    // Two presses without a release between run one timer.
    Listen(button);
    PointerEventData data(events);
    l->OnPointerDown(data);
    l->OnPointerDown(data);
    log.clear();
    Step(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"button long 1"}));
    l->OnPointerUp(data);

    // A hidden object hears no release: hiding it ends the press.
    input.Press(0, {640, 360});
    Step(0.05);
    button->SetActive(false);
    Step(0.5);
    button->SetActive(true);
    log.clear();
    Step(0.5);
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_EQ(l->longPressCounter(), 0);
    input.Release(0);
    Step(0.05);
}

TEST_F(ListenerTest, DragListenersReportEveryPhaseWithThePointerPosition) {
    auto* drag = DragEventTriggerListener::Get(button->transform());
    drag->_onDragBegin = [this](float x, float y) { Say("begin", x, y); };
    drag->_onDrag = [this](float x, float y) { Say("drag", x, y); };
    drag->_onDragEnd = [this](float x, float y) { Say("end", x, y); };
    Swipe({{640, 360}, {640, 380}, {660, 390}});
    EXPECT_EQ(log, (std::vector<std::string>{"begin 640,380", "drag 640,380", "drag 660,390", "end 660,390"}));

    log.clear();
    drag->SetTouchEnabled(false);
    Swipe({{640, 360}, {640, 400}});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DragEventTriggerListener::Get(button->transform()), drag);
}

TEST_F(ListenerTest, TheEventTriggerListenerHearsEveryPhaseAndClicksWithoutAPosition) {
    auto* l = EventTriggerListener::Get(button->transform());
    l->_onTouchDown = [this](float x, float y) { Say("down", x, y); };
    l->_onTouchUp = [this](float x, float y) { Say("up", x, y); };
    l->_onClick = [this] { log.push_back("click"); };
    l->_onDragBegin = [this](float x, float y) { Say("begin", x, y); };
    l->_onDrag = [this](float x, float y) { Say("drag", x, y); };
    l->_onDragEnd = [this](float x, float y) { Say("end", x, y); };
    l->_onMove = [this](float x, float y) { Say("move", x, y); };
    Click({640, 360});
    EXPECT_EQ(log, (std::vector<std::string>{"down 640,360", "up 640,360", "click"}));

    log.clear();
    Swipe({{640, 360}, {640, 400}});
    // The object that takes the drag also took the press, so the release over it still clicks.
    EXPECT_EQ(log, (std::vector<std::string>{"down 640,360", "begin 640,400", "drag 640,400", "up 640,400", "click",
                                             "end 640,400"}));

    log.clear();
    AxisEventData move(events);
    move.moveVector = {1, -1};
    l->OnMove(move);
    l->InvokeClick();
    l->SetTouchEnabled(false);
    l->OnMove(move);
    Click({640, 360});
    EXPECT_EQ(log, (std::vector<std::string>{"move 1,-1", "click"}));
}

TEST_F(ListenerTest, ANoDrawingRayCastTakesHitsOverItsRectangleWithoutGeometry) {
    auto* plain = MakeRect("plain", canvas->transform(), {200, 100}, {0, 200});
    auto* target = plain->AddComponent<NoDrawingRayCast>();
    Listen(plain, false);
    Step();
    Click({730, 560});  // inside its 200 x 100 rectangle centred at (640, 560)
    EXPECT_EQ(log.back(), "plain click 730,560");
    EXPECT_TRUE(target->canvasRenderer().vertices().empty());
    EXPECT_TRUE(target->raycastTarget());
    EXPECT_EQ(Hits({760, 560}), std::vector<std::string>{});
}

TEST_F(ListenerTest, CallbackFormsTakeNativeCallables) {
    // The post-effect forms compile and call through; an empty one gives a null texture.
    PostEffectorDelegates::RenderImageDelegate render;
    EXPECT_EQ(render(nullptr, nullptr), nullptr);
    RenderTexture* seen = nullptr;
    auto* rt = Object::New<RenderTexture>(4, 4);
    render = [&](RenderTexture* src, RenderTexture* dst) { return seen = dst ? dst : src; };
    EXPECT_EQ(render(rt, nullptr), rt);
    PostEffectorDelegates::PreRenderDelegate pre = [&] { seen = nullptr; };
    pre();
    EXPECT_EQ(seen, nullptr);
    ClickEventTriggerListener::EventStringDelegate text = [this](const std::string& s) { log.push_back(s); };
    text("done");
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}
