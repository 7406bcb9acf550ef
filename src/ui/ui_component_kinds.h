// The component kinds that UI layouts and models in bundles may name: the engine's own
// (bundles/engine_component_kinds.h) and the shell's. The UI root registers them when it starts,
// before any template is instantiated; calling again changes nothing.
//
// The shell's kinds and their fields (each may be left out):
//   ClickEventTriggerListener   touchEnabled, passEvent
//   DragEventTriggerListener    touchEnabled
//   EventTriggerListener        touchEnabled
//   NoDrawingRayCast            the fields of every graphic (color, raycastTarget, material, maskable)
#pragma once

namespace GameClient {

void RegisterShellComponentKinds();

}  // namespace GameClient
