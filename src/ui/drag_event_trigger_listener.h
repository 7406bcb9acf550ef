// The drag phases of one scene object (begin, each move, end), handed to callbacks with the
// pointer position in screen pixels. The event system starts a drag once a held pointer has
// moved its drag threshold from where it went down.
#pragma once

#include "platform/engine/component.h"
#include "platform/lua/callback.h"
#include "platform/ui/event_interfaces.h"

class DragEventTriggerListener : public engine::MonoBehaviour,
                                 public engine::ui::IBeginDragHandler,
                                 public engine::ui::IDragHandler,
                                 public engine::ui::IEndDragHandler {
public:
    using EventPosDelegate = scriptbind::Callback<void(float, float)>;

    const char* TypeName() const override { return "DragEventTriggerListener"; }

    // The listener on t's object, added when it has none. A null t raises std::invalid_argument.
    static DragEventTriggerListener* Get(engine::Transform* t);
    void SetTouchEnabled(bool enabled) { _touchEnabled = enabled; }

    void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
    void OnEndDrag(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;

    bool _touchEnabled = true;
    EventPosDelegate _onDragBegin;
    EventPosDelegate _onDragEnd;
    EventPosDelegate _onDrag;
};

struct lua_State;
namespace GameClient {
// The script view, "DragEventTriggerListener": Get, the operations, the callback fields and the touch flags.
void BindDragEventTriggerListener(lua_State* L);
}  // namespace GameClient
