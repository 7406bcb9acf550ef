/*
 * Runs script chunks against the listener components and the transform operations, then checks the
 * outcome both in script globals and on the native objects. Each test binds the classes its chunk
 * names to L before running it, sets callbacks from script, and sends a pointer click to fire
 * them. Names assigned without `local` (clicks, long, same, clicked, spin) outlive their chunk, so
 * later RunAs calls can read them; locals such as t and l do not, so a later chunk finds its
 * object again.
 */
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "script_fixture.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/event_trigger_listener.h"
#include "ui/transform_extension.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct ListenerScriptTest : ScriptUiTest {
    void SetUp() override {
        ScriptUiTest::SetUp();
        GameClient::BindClickEventTriggerListener(L);
        GameClient::BindDragEventTriggerListener(L);
        GameClient::BindEventTriggerListener(L);
        Canvas* canvas = MakeHitCanvas();
        // The scripts find this object by its name, and it covers the screen centre (640, 360),
        // where the clicks land.
        Target("button", canvas->transform());
        Step();
    }
};
}  // namespace

TEST_F(ListenerScriptTest, ScriptsSetCallbacksAndFlagsOnTheListenersTheyGet) {
    Run(R"(
        local t = engine.GameObject.Find('button').transform
        clicks, drags, long = {}, 0, 0
        local l = ClickEventTriggerListener.Get(t)
        l._onClick = function(x, y) clicks[#clicks + 1] = x .. ',' .. y end
        l._onLongPress = function(n) long = n end
        l._passEvent = true
        DragEventTriggerListener.Get(t)._onDrag = function(x, y) drags = drags + 1 end
        EventTriggerListener.Get(t)._onClick = function() clicks[#clicks + 1] = 'plain' end
        same = ClickEventTriggerListener.Get(t) == l
    )");
    Click({640, 360});
    // One click reaches both listeners on the button, and the joined string also fixes their
    // order. The coordinates arrive as script floats, hence "640.0" and not "640".
    EXPECT_EQ(RunAs<std::string>("return table.concat(clicks, ' ')"), "640.0,360.0 plain");
    EXPECT_TRUE(RunAs<bool>("return same"));
    auto* l = GameObject::Find("button")->GetComponent<ClickEventTriggerListener>();
    EXPECT_TRUE(l->_passEvent);
    EXPECT_TRUE(l->_onClick.IsScript());

    // Assigning nil clears a callback; InvokeLongPress counts as the timer would.
    Run("local l = ClickEventTriggerListener.Get(engine.GameObject.Find('button').transform) "
        "l:InvokeLongPress() l:InvokeLongPress() l._onClick = nil");
    // The callback overwrites long with the count it receives, so 2 means the second call was
    // numbered 2.
    EXPECT_EQ(RunAs<long long>("return long"), 2);
    EXPECT_FALSE(l->_onClick);
    // Script numbers are read as doubles, so the value is narrowed before it is compared with
    // 0.3f.
    EXPECT_FLOAT_EQ(static_cast<float>(RunAs<double>("return ClickEventTriggerListener.LongPressDelayTime")), 0.3f);
}

TEST_F(ListenerScriptTest, TheSceneObjectOperationsAreMethodsOfTheTransform) {
    GameClient::BindTransformExtensionObjects(L);
    GameClient::BindTransformExtensionMedia(L);
    GameClient::BindTransformExtensionInput(L);
    GameClient::BindTransformExtensionTweens(L);
    // The library's tween types are the tweening list's; the test names the one it needs.
    scriptbind::Class<tween::RotationTweener>(L, "engine.tween.RotationTweener");
    // A sibling of the button, 300 to its right and 100 wide, so it stays clear of the click at
    // the centre.
    GameObject* label = MakeRect("label", GameObject::Find("button")->transform()->parent(), {100, 100}, {300, 0});
    label->AddComponent<Text>();
    Run(R"(
        local t = engine.GameObject.Find('button').transform
        clicked = ''
        t:AddClickEventListener(function(x, y) clicked = x .. ',' .. y end)
        engine.GameObject.Find('label').transform:SetText('from a script')
        spin = t:DORotateUI(-360, 1)
    )");
    Click({640, 360});
    EXPECT_EQ(RunAs<std::string>("return clicked"), "640.0,360.0");
    EXPECT_EQ(label->GetComponent<Text>()->text(), "from a script");
    // Only the returned tween is checked; no frame is stepped to watch the rotation.
    EXPECT_TRUE(RunAs<bool>("return spin ~= nil"));
    Run("engine.GameObject.Find('label').transform:SetVisible(false)");
    EXPECT_FALSE(label->activeSelf());
}
