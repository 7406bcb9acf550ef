/*
 * Finds or adds an object's drag listener and passes the three drag phases through one shared
 * check to their callbacks.
 */
#include "ui/drag_event_trigger_listener.h"

#include <stdexcept>

#include "ui/get_or_add.h"

namespace {
// The flag is read at each event, so clearing it in mid-drag silences the remaining moves and the
// end callback as well.
void Report(bool enabled, const DragEventTriggerListener::EventPosDelegate& callback,
            const engine::ui::PointerEventData& e) {
    if (enabled && callback) callback(e.position.x, e.position.y);
}
}  // namespace

DragEventTriggerListener* DragEventTriggerListener::Get(engine::Transform* t) {
    if (!engine::Object::IsAlive(t)) throw std::invalid_argument("DragEventTriggerListener.Get: the transform is null");
    return GetOrAdd<DragEventTriggerListener>(*t);
}

void DragEventTriggerListener::OnBeginDrag(engine::ui::PointerEventData& e) { Report(_touchEnabled, _onDragBegin, e); }
void DragEventTriggerListener::OnEndDrag(engine::ui::PointerEventData& e) { Report(_touchEnabled, _onDragEnd, e); }
void DragEventTriggerListener::OnDrag(engine::ui::PointerEventData& e) { Report(_touchEnabled, _onDrag, e); }
