/*
 * Tests immediate-mode drawing through a small overlay: its OnGUI runs during Step, and a recorder
 * keeps what that pass drew, with place, style and colours. The tests look items up there by their
 * text, and take the button's rectangle from there before pressing it. Overlay points count y down
 * from the top while the simulated pointer counts it up from the bottom, so a press is flipped by
 * the screen height.
 */
#include "platform/ui/gui.h"
#include "platform/ui/input_source.h"
#include "ui_fixture.h"

using namespace engine;

namespace {
// A small log overlay: the newest entries first, then a Clear button.
struct Overlay : MonoBehaviour {
    std::vector<std::string> entries;
    gui::GUIStyle fps;
    int clears = 0;
    void OnGUI() override {
        gui::Label({0, Screen::height() - 50.0f, 100, 50}, "FPS: 30", fps);
        // This changes the shared skin, so the entries get size 20 while the FPS label, drawn with
        // its own style, keeps 14.
        gui::skin().label.fontSize = 20;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            gui::SetColor({1, 0, 0, 1});
            gui::layout::Label(*it);
        }
        // The colour stays set for what is drawn next; without this the button would be red too.
        gui::SetColor(Color::white());
        // With no entries the button is not even drawn, because the condition stops at the empty
        // list.
        if (!entries.empty() && gui::layout::Button("Clear")) {
            entries.clear();
            ++clears;
        }
    }
};

struct GuiTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        ui::Input::SetSource(&input);
    }
    void TearDown() override {
        // The source points at a member of this fixture, so it is withdrawn before the fixture
        // goes.
        ui::Input::SetSource(nullptr);
        UiTest::TearDown();
    }
    // A click at an overlay point (y downwards).
    void ClickAt(float x, float guiY) {
        input.Press(0, {x, Screen::height() - guiY});
        input.Release(0);
        Step();
    }
    ui::SimulatedInput input;
};
}  // namespace

TEST_F(GuiTest, EachPassRecordsWhatItDrewWithItsPlaceStyleAndColours) {
    auto* o = GameObject::Create("log")->AddComponent<Overlay>();
    o->fps.fontSize = 14;
    o->fps.textColor = {1, 0.5f, 0, 1};
    o->entries = {"first", "second"};
    Step();
    const gui::DrawItem* fps = gui::Recorder::Find("FPS: 30");
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->rect, (Rect{0, 670, 100, 50}));
    EXPECT_EQ(fps->fontSize, 14);
    EXPECT_EQ(fps->effectiveTextColor(), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(gui::Recorder::Labels(), (std::vector<std::string>{"FPS: 30", "second", "first"}));
    const gui::DrawItem* second = gui::Recorder::Find("second");
    const gui::DrawItem* first = gui::Recorder::Find("first");
    EXPECT_EQ(second->rect.y, 0);
    EXPECT_EQ(first->rect.y, 20 + 6 + 4);  // one below the other
    EXPECT_EQ(first->fontSize, 20);
    EXPECT_EQ(first->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(first->rect.width, 5 * 10 + 4);  // five glyphs of half the size
    const gui::DrawItem* clear = gui::Recorder::Find("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->kind, gui::DrawItem::Kind::Button);
}

TEST_F(GuiTest, AButtonIsPressedByAPressAndAReleaseInsideIt) {
    auto* o = GameObject::Create("log")->AddComponent<Overlay>();
    o->entries = {"a"};
    Step();
    Rect r = gui::Recorder::Find("Clear")->rect;
    // Down inside, up outside: not pressed.
    input.Press(0, {r.x + 2, Screen::height() - (r.y + 2)});
    Step();
    input.MoveTo(0, {500, 100});
    input.Release(0);
    Step();
    EXPECT_EQ(o->clears, 0);
    // Press and release fall in one frame here, and that still counts as a click.
    ClickAt(r.x + 2, r.y + 2);
    EXPECT_EQ(o->clears, 1);
    EXPECT_TRUE(o->entries.empty());
    Step();
    EXPECT_EQ(gui::Recorder::Find("Clear"), nullptr);  // no entries: no button

    // A frame in which nothing draws has an empty pass.
    o->SetEnabled(false);
    Step();
    EXPECT_TRUE(gui::Recorder::Items().empty());
}
