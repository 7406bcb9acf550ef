// Every pointer phase of one scene object: down, up, navigation move, click (without a
// position), and the drag phases, handed to callbacks. No long press and no passing on: for
// those, ClickEventTriggerListener.
#pragma once

#include "platform/engine/component.h"
#include "platform/lua/callback.h"
#include "platform/ui/event_interfaces.h"

class EventTriggerListener : public engine::MonoBehaviour,
                             public engine::ui::IPointerClickHandler,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler,
                             public engine::ui::IMoveHandler,
                             public engine::ui::IBeginDragHandler,
                             public engine::ui::IDragHandler,
                             public engine::ui::IEndDragHandler {
public:
    using EventVoidDelegate = scriptbind::Callback<void()>;
    using EventPosDelegate = scriptbind::Callback<void(float, float)>;

    const char* TypeName() const override { return "EventTriggerListener"; }

    // The listener on t's object, added when it has none. A null t raises std::invalid_argument.
    static EventTriggerListener* Get(engine::Transform* t);
    void SetTouchEnabled(bool enabled) { _touchEnabled = enabled; }

    void OnPointerClick(engine::ui::PointerEventData& eventData) override;
    // Calls the click callback when set.
    virtual void InvokeClick();
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    // Reports the components of the navigation move vector.
    void OnMove(engine::ui::AxisEventData& eventData) override;
    void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
    void OnEndDrag(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;

    bool _touchEnabled = true;
    EventVoidDelegate _onClick;
    EventPosDelegate _onTouchDown;
    EventPosDelegate _onMove;
    EventPosDelegate _onTouchUp;
    EventPosDelegate _onDragBegin;
    EventPosDelegate _onDrag;
    EventPosDelegate _onDragEnd;
};

struct lua_State;
namespace GameClient {
// The script view, "EventTriggerListener": Get, the operations, the callback fields and the touch flags.
void BindEventTriggerListener(lua_State* L);
}  // namespace GameClient
