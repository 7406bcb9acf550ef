/*
 * Drives UI controls through simulated input and checks the state they reach and the events they
 * raise. Each test builds its controls under a canvas that takes raycasts and adds listeners that
 * count or collect into locals. It then queues input and calls Step, in which the event system
 * reads that input and dispatches it, so the assertions on input follow a Step. Some setters are
 * also called directly and checked without a frame.
 */
#include "event_fixture.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct Mover : MonoBehaviour, IMoveHandler {
    std::vector<Vector2> moves;
    void OnMove(AxisEventData& e) override { moves.push_back(e.moveVector); }
};

struct ControlsTest : EventTest {
    Button* MakeButton(const char* name, Transform* parent, Vector2 pos) {
        auto* img = Target(name, parent, pos);
        auto* b = img->gameObject()->AddComponent<Button>();
        b->SetTargetGraphic(img);
        return b;
    }
};
}  // namespace

TEST_F(ControlsTest, ButtonsClickWhileInteractableAndSelectOnPress) {
    Canvas* canvas = MakeHitCanvas();
    Button* ok = MakeButton("ok", canvas->transform(), {});
    int clicks = 0;
    ok->onClick().AddListener([&] { ++clicks; });
    Step();
    Click({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->currentSelectedGameObject(), ok->gameObject());
    input.PressSubmit();
    Step();
    EXPECT_EQ(clicks, 2);
    ok->SetInteractable(false);
    Click({640, 360});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ok->currentSelectionState(), Selectable::SelectionState::Disabled);
    // A press on nothing clears the selection.
    Click({10, 10});
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(ControlsTest, ArrowKeysMoveTheSelectionAtOnceThenAfterTheDelayAtTheRepeatRate) {
    Canvas* canvas = MakeHitCanvas();
    Button* a = MakeButton("a", canvas->transform(), {-200, 0});
    Button* b = MakeButton("b", canvas->transform(), {0, 0});
    Button* c = MakeButton("c", canvas->transform(), {200, 0});
    MakeButton("above", canvas->transform(), {0, 200});
    Step();
    a->Select();
    input.SetNavigation({1, 0});
    Step(0.05);
    EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
    Step(0.3);  // held: waits for the repeat delay
    EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
    // By now the key has been held 0.6 s past the first move, against 0.3 s at the check before,
    // so the repeat delay ends between the two.
    Step(0.3);
    EXPECT_EQ(events->currentSelectedGameObject(), c->gameObject());
    // A new direction moves at once, with no wait for the delay. The target is up and to the left,
    // at (0, 200) from (200, 0), so the search has to accept a diagonal neighbour.
    input.SetNavigation({0, 1});
    Step(0.2);
    EXPECT_EQ(events->currentSelectedGameObject()->name(), "above");
    // A move event reaches a plain handler with the axes.
    auto* mover = c->gameObject()->AddComponent<Mover>();
    // Letting go for one frame ends the hold, so the next direction counts as a fresh press and
    // gives exactly one event within 0.2 s.
    input.SetNavigation({});
    Step();
    c->Select();
    input.SetNavigation({-1, 0});
    Step(0.2);
    ASSERT_EQ(mover->moves.size(), 1u);
    EXPECT_EQ(mover->moves[0], (Vector2{-1, 0}));
}

TEST_F(ControlsTest, SlidersFollowThePointerAndRaiseTheirValue) {
    Canvas* canvas = MakeHitCanvas();
    auto* go = MakeRect("slider", canvas->transform(), {400, 40});
    go->AddComponent<Image>();
    auto* slider = go->AddComponent<Slider>();
    auto* area = MakeRect("fill area", go->transform(), {0, 0});
    // Anchors on opposite corners with a zero size make the area as wide as the slider, so the
    // fill's anchor is a fraction of the full 400 units.
    RT(area)->SetAnchorMin({0, 0});
    RT(area)->SetAnchorMax({1, 1});
    auto* fill = MakeRect("fill", area->transform(), {0, 0});
    slider->SetFillRect(RT(fill));
    std::vector<float> values;
    slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
    Step();
    // The slider spans x 440 to 840 on screen, so 740 gives (740 - 440) / 400 = 0.75.
    input.Press(0, {740, 360});  // three quarters across
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_FLOAT_EQ(RT(fill)->anchorMax().x, 0.75f);
    input.MoveTo(0, {420, 360});  // past the left end: clamped
    Step();
    input.Release(0);
    Step();
    EXPECT_EQ(values, (std::vector<float>{0.75f, 0.0f}));
    slider->SetWholeNumbers(true);
    slider->SetMaxValue(10);
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    // The slider goes to 7 silently: the last value the listener got is still the 4 that 3.6 was
    // rounded to.
    slider->SetValueWithoutNotify(7);
    EXPECT_EQ(values.back(), 4);
}

TEST_F(ControlsTest, ScrollRectsDragTheirContentAndReportTheNormalizedPosition) {
    Canvas* canvas = MakeHitCanvas();
    auto* view = MakeRect("view", canvas->transform(), {200, 200});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    auto* content = MakeRect("content", view->transform(), {200, 600});
    // Anchors and pivot at the top edge make the anchored y the distance scrolled: 0 at the top,
    // 600 - 200 = 400 at the bottom.
    RT(content)->SetAnchorMin({0, 1});
    RT(content)->SetAnchorMax({1, 1});
    RT(content)->SetPivot({0.5f, 1});
    RT(content)->SetSizeDelta({0, 600});
    RT(content)->SetAnchoredPosition({0, 0});
    scroll->SetContent(RT(content));
    std::vector<Vector2> changes;
    scroll->onValueChanged().AddListener([&](Vector2 p) { changes.push_back(p); });
    Step();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top

    input.Press(0, {640, 360});
    Step();
    // The pointer stops at 380, 440, 500 and 560. The first of these starts the drag and the
    // offset counts from there, so the content moves 560 - 380 = 180 and not the 200 from the
    // press. Past 460 the pointer is above the view, yet the drag goes on.
    for (float y = 380; y <= 560; y += 60) {
        input.MoveTo(0, {640, y});
        Step(0.02);
    }
    EXPECT_NEAR(RT(content)->anchoredPosition().y, 180, 1e-3);
    EXPECT_GT(scroll->velocity().y, 0);
    input.Release(0);
    Step(0.02);
    float afterRelease = RT(content)->anchoredPosition().y;
    Step(0.02);
    EXPECT_GT(RT(content)->anchoredPosition().y, afterRelease);  // inertia carries it on
    for (int i = 0; i < 200; ++i) Step(0.02);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    EXPECT_LE(RT(content)->anchoredPosition().y, 400 + 1e-3);  // clamped at the bottom end
    EXPECT_FALSE(changes.empty());

    // The normalized position falls from 1 at the top to 0 at the bottom, so 0.5 gives (1 - 0.5) *
    // 400 = 200.
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(RT(content)->anchoredPosition().y, 200, 1e-3);
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(RT(content)->anchoredPosition().y, 0, 1e-3);
}

TEST_F(ControlsTest, InputFieldsEditWhileSelectedAndEndTheEdit) {
    Canvas* canvas = MakeHitCanvas();
    auto* go = MakeRect("field", canvas->transform(), {300, 40});
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    auto* label = MakeRect("label", go->transform(), {300, 40})->AddComponent<Text>();
    label->SetFont(Object::New<Font>("Arial"));
    field->SetTextComponent(label);
    field->SetCharacterLimit(5);
    std::vector<std::string> changed, ended;
    field->onValueChanged().AddListener([&](const std::string& s) { changed.push_back(s); });
    field->onEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });
    Step();
    Click({640, 360});
    EXPECT_TRUE(field->isFocused());
    input.Type(u"ab\u00e9");
    Step();
    EXPECT_EQ(field->text(), "ab\xC3\xA9");
    EXPECT_EQ(label->text(), "ab\xC3\xA9");
    input.PressKey(Key::Backspace);
    // The limit lets in c and d, then Backspace takes the d. The accented letter counts as one
    // character though it takes two bytes.
    input.Type(u"cdefg");  // typed first, then the key; the limit keeps five
    Step();
    // The literal is split because a hex escape takes in every hex digit that follows, and c is
    // one.
    EXPECT_EQ(field->text(),
              "ab\xC3\xA9"
              "c");
    input.PressKey(Key::Return);
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ab\xC3\xA9"
                                               "c"}));
    // Each typed character raises its own change, so the first report is "a" and not the whole
    // batch.
    EXPECT_EQ(changed.front(), "a");

    // Escape puts the text back as it was when the edit began; clicking elsewhere ends the edit.
    field->ActivateInputField();
    input.Type(u"x");
    // The x is taken first and replaces the text, so Escape has something to undo; putting the
    // text back raises a change as well.
    input.PressKey(Key::Escape);
    Step();
    EXPECT_EQ(field->text(),
              "ab\xC3\xA9"
              "c");
    EXPECT_EQ(ended.back(),
              "ab\xC3\xA9"
              "c");
    EXPECT_EQ(changed.back(),
              "ab\xC3\xA9"
              "c");
    field->ActivateInputField();  // focusing selects everything: typing replaces it
    input.Type(u"y");
    Step();
    Click({10, 10});
    EXPECT_EQ(ended.back(), "y");
    field->SetText("done");
    field->MoveTextEnd(false);
    EXPECT_EQ(field->caretPosition(), 4);
}
