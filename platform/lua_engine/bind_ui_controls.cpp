// The UI layer's controls, the event system and the raycasters. A control's events take script
// listeners through Add...Listener (giving an id), Remove...Listener(id) and
// RemoveAll...Listeners; a listener's script error is logged and the others still run.
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raycaster.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"

namespace engine::script {

namespace {

using scriptbind::Class;
using namespace engine::ui;

// Add<Event>Listener, Remove<Event>Listener and RemoveAll<Event>Listeners for one event.
template <class C, class E, class B>
void Listeners(Class<C, B>& cls, const std::string& event, E& (C::*get)()) {
    // The names are put together once, at registration: "Click" gives AddClickListener,
    // RemoveClickListener and RemoveAllClickListeners. The getter is captured by value and applied
    // to the control of each call, so one registration serves every instance. It must return a
    // reference, since a listener added to a copy of the event would be lost with the copy. Add
    // returns the id that Remove takes, and raises when given nil.
    cls.Method("Add" + event + "Listener",
               [get](C* c, scriptbind::FunctionRef fn) { return AddScriptListener((c->*get)(), fn); })
        .Method("Remove" + event + "Listener", [get](C* c, uint64_t id) { (c->*get)().RemoveListener(id); })
        .Method("RemoveAll" + event + "Listeners", [get](C* c) { (c->*get)().RemoveAllListeners(); });
}

}  // namespace

// Declares Selectable first and then the controls based on it, so interactable, targetGraphic,
// IsInteractable and Select are bound once for buttons, sliders and input fields.
void BindSelectables(lua_State* L) {
    ComponentClass<Selectable, UIBehaviour>(L, "engine.ui.Selectable")
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select);
    // Held in a variable because Listeners takes the class object by non-const reference and
    // cannot bind to the temporary that ComponentClass returns.
    Class<Button, Selectable> button = ComponentClass<Button, Selectable>(L, "engine.ui.Button");
    // The control type is deduced from both arguments and must agree, so onClick has to be
    // declared in Button itself. A getter inherited from a base would have the base's type and
    // would not compile here.
    Listeners(button, "Click", &Button::onClick);

    using S = Slider;
    // Keeps the class object for the Listeners call after the chain.
    Class<S, Selectable> slider = ComponentClass<S, Selectable>(L, "engine.ui.Slider");
    // The direction is checked against TopToBottom, so that must remain the last member. The value
    // can be set in two ways, by assigning to value or by calling SetValueWithoutNotify; the
    // second is a method because it has no value to read back.
    slider
        .Enum<S::Direction>("Direction", {{"LeftToRight", S::Direction::LeftToRight},
                                          {"RightToLeft", S::Direction::RightToLeft},
                                          {"BottomToTop", S::Direction::BottomToTop},
                                          {"TopToBottom", S::Direction::TopToBottom}})
        .Property("minValue", &S::minValue, &S::SetMinValue)
        .Property("maxValue", &S::maxValue, &S::SetMaxValue)
        .Property("wholeNumbers", &S::wholeNumbers, &S::SetWholeNumbers)
        .Property("direction", &S::direction,
                  EnumSetter(&S::SetDirection, S::Direction::TopToBottom, "slider direction"))
        .Property("fillRect", &S::fillRect, &S::SetFillRect)
        .Property("handleRect", &S::handleRect, &S::SetHandleRect)
        .Property("value", &S::value, &S::SetValue)
        .Property("normalizedValue", &S::normalizedValue, &S::SetNormalizedValue)
        .Method("SetValueWithoutNotify", &S::SetValueWithoutNotify);
    // Gives the slider AddValueChangedListener, RemoveValueChangedListener and
    // RemoveAllValueChangedListeners.
    Listeners(slider, "ValueChanged", &S::onValueChanged);

    using F = InputField;
    Class<F, Selectable> field = ComponentClass<F, Selectable>(L, "engine.ui.InputField");
    // The two text setters are wrapped in lambdas that return nothing, so whatever the control's
    // own functions return does not reach the script. The line type is checked against
    // MultiLineNewline, the last member. isFocused has a getter alone; scripts change the focus
    // through ActivateInputField and DeactivateInputField.
    field
        .Enum<F::LineType>("LineType", {{"SingleLine", F::LineType::SingleLine},
                                        {"MultiLineSubmit", F::LineType::MultiLineSubmit},
                                        {"MultiLineNewline", F::LineType::MultiLineNewline}})
        .Property("text", &F::text, [](F* f, const std::string& s) { f->SetText(s); })
        .Method("SetTextWithoutNotify", [](F* f, const std::string& s) { f->SetTextWithoutNotify(s); })
        .Property("textComponent", &F::textComponent, &F::SetTextComponent)
        .Property("placeholder", &F::placeholder, &F::SetPlaceholder)
        .Property("characterLimit", &F::characterLimit,
                  [](F* f, int n) {
                      // Raised before the field is touched, so assigning -1 keeps the old limit. 0
                      // is accepted and passed on.
                      if (n < 0) throw scriptbind::Error("a character limit cannot be negative");
                      f->SetCharacterLimit(n);
                  })
        .Property("lineType", &F::lineType, EnumSetter(&F::SetLineType, F::LineType::MultiLineNewline, "line type"))
        .Property("readOnly", &F::readOnly, &F::SetReadOnly)
        .Property("isFocused", &F::isFocused)
        .Property("caretPosition", &F::caretPosition, &F::SetCaretPosition)
        .Method("ActivateInputField", &F::ActivateInputField)
        .Method("DeactivateInputField", &F::DeactivateInputField)
        .Method("MoveTextStart", &F::MoveTextStart)
        .Method("MoveTextEnd", &F::MoveTextEnd);
    // The input field has two events. The event name is part of each method name, so
    // AddValueChangedListener and AddEndEditListener exist side by side, and an id must go back to
    // the Remove method of the event that gave it.
    Listeners(field, "ValueChanged", &F::onValueChanged);
    Listeners(field, "EndEdit", &F::onEndEdit);
}

void BindScrollRect(lua_State* L) {
    using S = ScrollRect;
    // Based on UIBehaviour and not on Selectable, so a scroll rectangle has no interactable
    // property or Select method from there.
    Class<S, UIBehaviour> cls = ComponentClass<S, UIBehaviour>(L, "engine.ui.ScrollRect");
    // The movement type is checked against Clamped, the last member. dragging can be read but has
    // no setter, while velocity can be both read and assigned.
    cls.Enum<S::MovementType>("MovementType", {{"Unrestricted", S::MovementType::Unrestricted},
                                               {"Elastic", S::MovementType::Elastic},
                                               {"Clamped", S::MovementType::Clamped}})
        .Property("content", &S::content, &S::SetContent)
        .Property("viewport", &S::viewport, &S::SetViewport)
        .Property("horizontal", &S::horizontal, &S::SetHorizontal)
        .Property("vertical", &S::vertical, &S::SetVertical)
        .Property("movementType", &S::movementType,
                  EnumSetter(&S::SetMovementType, S::MovementType::Clamped, "movement type"))
        .Property("elasticity", &S::elasticity, &S::SetElasticity)
        .Property("inertia", &S::inertia, &S::SetInertia)
        .Property("decelerationRate", &S::decelerationRate, &S::SetDecelerationRate)
        .Property("scrollSensitivity", &S::scrollSensitivity, &S::SetScrollSensitivity)
        .Property("velocity", &S::velocity, &S::SetVelocity)
        .Property("dragging", &S::dragging)
        .Property("normalizedPosition", &S::normalizedPosition, &S::SetNormalizedPosition)
        .Property("horizontalNormalizedPosition", &S::horizontalNormalizedPosition, &S::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &S::verticalNormalizedPosition, &S::SetVerticalNormalizedPosition)
        .Method("StopMovement", &S::StopMovement);
    // Comes after the chain because it needs the named class object.
    Listeners(cls, "ValueChanged", &S::onValueChanged);
}

// Declares the event system and the raycasters, with BaseRaycaster ahead of the two classes that
// name it as their base.
void BindEventSystem(lua_State* L) {
    // current is a property of the class, read as engine.ui.EventSystem.current without an object,
    // and has no setter. The selected object is likewise read through a property but changed
    // through SetSelectedGameObject, whose wrapper exposes just the object argument.
    ComponentClass<EventSystem, UIBehaviour>(L, "engine.ui.EventSystem")
        .StaticProperty("current", &EventSystem::current)
        .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
        .Method("SetSelectedGameObject", [](EventSystem* es, GameObject* go) { es->SetSelectedGameObject(go); })
        .Property("alreadySelecting", &EventSystem::alreadySelecting)
        .Property("firstSelectedGameObject", &EventSystem::firstSelectedGameObject,
                  &EventSystem::SetFirstSelectedGameObject)
        .Property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold)
        .Property("sendNavigationEvents", &EventSystem::sendNavigationEvents, &EventSystem::SetSendNavigationEvents)
        .Method("IsPointerOverGameObject", [](EventSystem* es, std::optional<int> pointerId) {
            // An omitted id is passed as -1, so es:IsPointerOverGameObject() and
            // es:IsPointerOverGameObject(-1) are the same call.
            return es->IsPointerOverGameObject(pointerId.value_or(-1));
        });
    // eventCamera is bound here once, without a setter, and both raycasters below get it through
    // their base.
    ComponentClass<BaseRaycaster, UIBehaviour>(L, "engine.ui.BaseRaycaster")
        .Property("eventCamera", &BaseRaycaster::eventCamera);
    ComponentClass<GraphicRaycaster, BaseRaycaster>(L, "engine.ui.GraphicRaycaster")
        .Property("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics,
                  &GraphicRaycaster::SetIgnoreReversedGraphics);
    // Scripts set eventMask; finalEventMask has a getter alone.
    ComponentClass<PhysicsRaycaster, BaseRaycaster>(L, "engine.ui.PhysicsRaycaster")
        .Property("eventMask", &PhysicsRaycaster::eventMask, &PhysicsRaycaster::SetEventMask)
        .Property("finalEventMask", &PhysicsRaycaster::finalEventMask);
}

}  // namespace engine::script
