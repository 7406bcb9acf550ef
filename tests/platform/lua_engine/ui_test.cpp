// Scripts drive the UI layer: texts, images, rectangles and the events of controls.
#include "engine_script_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

using engine::GameObject;

// Scripts build UI objects and set their properties, and the tests then look at the same
// components from C++ as well as through Lua, so a value that only the script side remembered
// would be caught. Events run in both directions: C++ invokes the button's click event to reach
// script listeners, while a script's own assignment to a slider or field sets off the listeners it
// added.
TEST_F(EngineScriptTest, ScriptsSetTextsFillImagesAndPlaceRectangles) {
    Run(R"(
        canvasObject = engine.GameObject.New('canvas')
        canvas = canvasObject:AddComponent('Canvas')
        label = engine.GameObject.New('label')
        text = label:AddComponent('Text')
        label.transform:SetParent(canvasObject.transform, false)
        text.text = 'héllo'
        text.alignment = engine.ui.TextAnchor.MiddleCenter
        label.transform.sizeDelta = {x = 200, y = 50}
        bar = engine.GameObject.New('bar')
        image = bar:AddComponent('Image')
        image.type = engine.ui.Image.Type.Filled
        image.fillMethod = engine.ui.Image.FillMethod.Horizontal
        image.fillAmount = 0.25)");
    auto* text = GameObject::Find("label")->GetComponent<engine::ui::Text>();
    auto* image = GameObject::Find("bar")->GetComponent<engine::ui::Image>();
    EXPECT_EQ(text->text(), "héllo");
    EXPECT_EQ(text->alignment(), engine::ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(image->type(), engine::ui::Image::Type::Filled);
    // 0.25 has an exact float form, so the comparison needs no tolerance.
    EXPECT_EQ(image->fillAmount(), 0.25f);
    // Adding a Text leaves the object with a RectTransform, whose width of 200 comes from
    // sizeDelta.x. Asking for 'Graphic' finds the Text through its base class.
    EXPECT_EQ(Show("text.text, getmetatable(label.transform).__name, label.transform.parent == canvasObject.transform, "
                   "label.transform.rect.width, text.canvas == canvas, label:GetComponent('Graphic') == text"),
              "héllo,engine.ui.RectTransform,true,200,true,true");
    // The engine clamps; values outside an enumeration are refused.
    Run("image.fillAmount = 3");
    EXPECT_EQ(image->fillAmount(), 1.0f);
    EXPECT_NE(ErrorOf("image.type = 7").find("image type 7 is not one of 0 to 3"), std::string::npos);
    EXPECT_NE(ErrorOf("text.fontStyle = -1").find("font style -1 is not one of 0 to 3"), std::string::npos);
    // The refused 7 must leave the earlier value in place.
    EXPECT_EQ(image->type(), engine::ui::Image::Type::Filled);
}

TEST_F(EngineScriptTest, ControlsCallScriptListenersUntilTheyAreRemoved) {
    Run(R"(
        clicks, values, edits = 0, {}, {}
        button = engine.GameObject.New('button'):AddComponent('Button')
        first = button:AddClickListener(function() clicks = clicks + 1 end)
        button:AddClickListener(function() error('listener broke') end)
        button:AddClickListener(function() clicks = clicks + 10 end)
        slider = engine.GameObject.New('slider'):AddComponent('Slider')
        slider:AddValueChangedListener(function(v) values[#values + 1] = v end)
        field = engine.GameObject.New('field'):AddComponent('InputField')
        field:AddValueChangedListener(function(s) edits[#edits + 1] = s end))");
    // The reference is taken once and used for all the invocations below, while the script adds
    // and removes listeners behind it.
    auto& onClick = GameObject::Find("button")->GetComponent<engine::ui::Button>()->onClick();
    onClick.Invoke();
    // A listener's error is logged; the others still run.
    EXPECT_EQ(RunAs<lua_Integer>("return clicks"), 11);
    EXPECT_TRUE(Logged(engine::LogType::Error, "listener broke"));
    // AddClickListener returned a value that names this one listener, so it can be removed without
    // touching the other two.
    Run("button:RemoveClickListener(first)");
    onClick.Invoke();
    // Only the listener that adds 10 still counts: 11 + 10 = 21. The failing one is still
    // attached.
    EXPECT_EQ(RunAs<lua_Integer>("return clicks"), 21);
    Run("button:RemoveAllClickListeners()");
    onClick.Invoke();
    // With no listeners left the count stays at 21.
    EXPECT_EQ(RunAs<lua_Integer>("return clicks"), 21);

    Run("slider.value = 0.5 slider:SetValueWithoutNotify(0.75) field.text = 'abc'");
    // The assignment of 0.5 reached the listener; the silent change to 0.75 moved the slider but
    // added no second entry.
    EXPECT_EQ(Show("values[1], #values, slider.value, edits[1]"), "0.5,1,0.75,abc");
    EXPECT_NE(ErrorOf("button:AddClickListener(nil)").find("a listener must be a function"), std::string::npos);
}
