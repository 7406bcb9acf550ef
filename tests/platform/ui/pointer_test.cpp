/*
 * Feeds simulated pointer input to the event system and compares the resulting handler calls with
 * exact lists. Components on the UI targets append short strings to one log owned by the fixture,
 * so the order of calls across objects can be checked. Tests build a canvas with targets, step
 * once, then queue input and step again to have it handled; the last one dispatches straight to a
 * plain object.
 */
#include "event_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Logs every pointer event it takes, with its object's name.
struct Probe : MonoBehaviour,
               IPointerDownHandler,
               IPointerUpHandler,
               IPointerClickHandler,
               IPointerEnterHandler,
               IPointerExitHandler {
    // Say dereferences this, so it must be set before the first event arrives; PointerTest::Add
    // sets it.
    std::vector<std::string>* log = nullptr;
    int lastClickCount = 0;
    void Say(const char* what) { log->push_back(gameObject()->name() + " " + what); }
    void OnPointerDown(PointerEventData&) override { Say("down"); }
    void OnPointerUp(PointerEventData&) override { Say("up"); }
    void OnPointerClick(PointerEventData& e) override {
        lastClickCount = e.clickCount;
        Say("click");
    }
    void OnPointerEnter(PointerEventData&) override { Say("enter"); }
    void OnPointerExit(PointerEventData&) override { Say("exit"); }
};

// OnEndDrag leaves last alone, so after the release it still holds the position of the final drag
// event.
struct Dragger : MonoBehaviour, IBeginDragHandler, IDragHandler, IEndDragHandler {
    std::vector<std::string>* log = nullptr;
    Vector2 last;
    void OnBeginDrag(PointerEventData& e) override { log->push_back("begin drag"), last = e.position; }
    void OnDrag(PointerEventData& e) override { log->push_back("drag"), last = e.position; }
    void OnEndDrag(PointerEventData&) override { log->push_back("end drag"); }
};

// A press held for 0.3 s calls a timed repeating operation every 0.1 s until the release; a
// press that long is not a click.
struct LongPress : MonoBehaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    std::vector<std::string>* log = nullptr;
    int count = 0;
    float downAt = 0;
    void Awake() override {
        // The lambda reads log when it runs, not here: Add sets log only after AddComponent
        // returns.
        DeclareInvokable("Tick", [this] { log->push_back("long " + std::to_string(++count)); });
    }
    void OnPointerDown(PointerEventData&) override {
        InvokeRepeating("Tick", 0.3f, 0.1f);
        downAt = Time::time();
    }
    void OnPointerUp(PointerEventData&) override {
        CancelInvoke("Tick");
        if (count > 0) log->push_back("long end");
        count = 0;
    }
    void OnPointerClick(PointerEventData&) override {
        // The up comes before the click and has already reset count, so the held time has to tell
        // a click from a long press.
        if (Time::time() - downAt <= 0.3f) log->push_back("click");
    }
};

// Has no log field, so it is attached with AddComponent rather than PointerTest::Add.
struct Throws : MonoBehaviour, IPointerClickHandler {
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("handler failed"); }
};

struct PointerTest : EventTest {
    template <class T>
    T* Add(GameObject* go) {
        auto* c = go->AddComponent<T>();
        c->log = &log;
        return c;
    }
    std::vector<std::string> log;
};
}  // namespace

TEST_F(PointerTest, APressAndReleaseOnTheSameObjectClicksAfterTheUp) {
    Canvas* canvas = MakeHitCanvas();
    auto* a = Target("a", canvas->transform(), {-200, 0})->gameObject();
    auto* b = Target("b", canvas->transform(), {200, 0})->gameObject();
    Add<Probe>(a);
    Add<Probe>(b);
    Step();
    Click({440, 360});
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a down", "a up", "a click"}));

    // Released over another object: the press target hears up, nobody a click.
    log.clear();
    input.Press(0, {440, 360});
    Step();
    // Both are queued for one step: a gets its up before the hover moves on. No second a enter
    // appears, as the pointer was still over a.
    input.MoveTo(0, {840, 360});
    input.Release(0);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a down", "a up", "a exit", "b enter"}));

    // A second press within 0.3 s counts as a double click.
    Click({840, 360});
    Step(0.1);
    Click({840, 360});
    EXPECT_EQ(b->GetComponent<Probe>()->lastClickCount, 2);
}

TEST_F(PointerTest, EventsGoToTheFirstObjectUpTheHierarchyThatTakesThem) {
    Canvas* canvas = MakeHitCanvas();
    auto* panel = Target("panel", canvas->transform(), {}, {400, 400})->gameObject();
    Add<Probe>(panel);
    auto* label = Target("label", panel->transform())->gameObject();  // takes no events itself
    auto* second = panel->AddComponent<Probe>();                      // every handler of a kind on the object runs
    second->log = &log;
    Step();
    Click({640, 360});
    EXPECT_EQ(log, (std::vector<std::string>{"panel enter", "panel enter", "panel down", "panel down", "panel up",
                                             "panel up", "panel click", "panel click"}));
    (void)label;

    // A throwing handler is logged and the others still run.
    log.clear();
    panel->AddComponent<Throws>();
    second->SetEnabled(false);  // a disabled handler is skipped
    Click({640, 360});
    EXPECT_TRUE(Logged(LogType::Exception, "handler failed"));
    // The one entry is the first probe's: the second is disabled and Throws writes nothing to log.
    EXPECT_EQ(std::count(log.begin(), log.end(), "panel click"), 1);
}

TEST_F(PointerTest, LongPressRunsOnTheTimedRepeatingCallAndIsNotAClick) {
    Canvas* canvas = MakeHitCanvas();
    auto* go = Target("button", canvas->transform())->gameObject();
    Add<LongPress>(go);
    Step();
    input.Press(0, {640, 360});
    Step(0.1);                              // the press
    // Ticks fall due 0.3 s and 0.4 s after the press, giving long 1 and long 2. The release is
    // handled at 0.5 s and cancels before a third is logged; 0.5 s is over the limit for a click.
    for (int i = 0; i < 4; ++i) Step(0.1);  // 0.1 .. 0.4 s after it
    input.Release(0);
    Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"long 1", "long 2", "long end"}));

    log.clear();
    input.Press(0, {640, 360});
    Step(0.1);
    Step(0.1);
    input.Release(0);
    Step(0.1);  // 0.2 s: a click, and the next press counts from 1 again
    EXPECT_EQ(log, (std::vector<std::string>{"click"}));
}

TEST_F(PointerTest, DragsStartPastTheThresholdAndTakeThePressAway) {
    Canvas* canvas = MakeHitCanvas();
    auto* list = Target("list", canvas->transform(), {}, {400, 400})->gameObject();
    auto* dragger = Add<Dragger>(list);
    auto* item = Target("item", list->transform())->gameObject();
    // The item takes presses but no drags, so the drag goes up to the list's Dragger.
    Add<Probe>(item);
    Step();
    input.Press(0, {640, 360});
    Step();
    input.MoveTo(0, {640, 368});  // under the 10 px threshold
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"item enter", "item down"}));
    // Now 12 px from the press. This one step begins the drag, sends the item its up and delivers
    // the first drag; having lost the press, the item gets no click later.
    input.MoveTo(0, {640, 372});
    Step();
    input.MoveTo(0, {640, 390});
    Step();
    input.Release(0);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"item enter", "item down", "begin drag", "item up", "drag", "drag",
                                             "end drag"}));
    EXPECT_EQ(dragger->last, (Vector2{640, 390}));
    events->SetPixelDragThreshold(0);
    log.clear();
    input.Press(0, {640, 360});
    Step();
    input.MoveTo(0, {641, 360});
    Step();
    EXPECT_EQ(log.back(), "drag");
}

TEST_F(PointerTest, PointerEnterAndExitStopAtTheCommonAncestor) {
    Canvas* canvas = MakeHitCanvas();
    auto* panel = Target("panel", canvas->transform(), {}, {600, 200})->gameObject();
    Add<Probe>(panel);
    Add<Probe>(Target("left", panel->transform(), {-150, 0})->gameObject());
    Add<Probe>(Target("right", panel->transform(), {150, 0})->gameObject());
    Step();
    // The panel spans x from 340 to 940. Entering left also enters the panel, child first.
    // Crossing to right stays inside the panel, so it logs nothing. Leaving everything logs panel
    // before right, the order in which the two were entered.
    input.MoveTo(0, {490, 360});
    Step();
    input.MoveTo(0, {790, 360});
    Step();
    input.MoveTo(0, {100, 100});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"left enter", "panel enter", "left exit", "right enter", "panel exit",
                                             "right exit"}));
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
}

TEST_F(PointerTest, ExecuteRunsEveryHandlerOfAKindOnTheObject) {
    auto* go = GameObject::Create("x");
    Add<Probe>(go);
    Add<Probe>(go);
    PointerEventData data(events);
    // Execute reports whether a handler of the kind was found: true for the two probes, false for
    // drags, which neither takes.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(go, data));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(ExecuteEvents::Execute<IDragHandler>(go, data));
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(go, data, ExecuteEvents::pointerClickHandler));
    // The wrong kind of data for an event is an error of the caller, logged per handler.
    BaseEventData plain(events);
    ExecuteEvents::Execute<IPointerClickHandler>(go, plain);
    EXPECT_TRUE(Logged(LogType::Exception, "event data"));
}
