// Look-ups of the shell's pointer listeners.
#pragma once

#include "ui/click_event_trigger_listener.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline ::ClickEventTriggerListener* ClickListener(const engine::Transform& t) {
    return First<::ClickEventTriggerListener>(t);
}
inline ::DragEventTriggerListener* DragListener(const engine::Transform& t) {
    return First<::DragEventTriggerListener>(t);
}

}  // namespace TransformLookup
