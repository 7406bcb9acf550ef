#include "ui/ui_component_kinds.h"

#include "bundles/engine_component_kinds.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/event_trigger_listener.h"
#include "ui/no_drawing_ray_cast.h"

namespace GameClient {

namespace {

template <class T>
void AddTouchListener(const char* name) {
    engine::ComponentKinds::Register(engine::ComponentKindOf<T>(name, [](T& l, const engine::Fields& f) {
        if constexpr (std::is_same_v<T, ClickEventTriggerListener>) {
            f.OnlyKeys({"touchEnabled", "passEvent"});
            l._passEvent = f.Bool("passEvent", l._passEvent);
        } else {
            f.OnlyKeys({"touchEnabled"});
        }
        l._touchEnabled = f.Bool("touchEnabled", l._touchEnabled);
    }));
}

}  // namespace

void RegisterShellComponentKinds() {
    engine::RegisterEngineComponentKinds();
    AddTouchListener<ClickEventTriggerListener>("ClickEventTriggerListener");
    AddTouchListener<DragEventTriggerListener>("DragEventTriggerListener");
    AddTouchListener<EventTriggerListener>("EventTriggerListener");
    engine::ComponentKinds::Register(
        engine::ComponentKindOf<NoDrawingRayCast>("NoDrawingRayCast", [](NoDrawingRayCast& g, const engine::Fields& f) {
            f.OnlyKeys(engine::kinds::GraphicFields());
            engine::kinds::ApplyGraphic(g, f);
        }));
    // The shell's image and text components (the glyph texts, the rich text, the custom images)
    // register their kinds here as they join.
}

}  // namespace GameClient
