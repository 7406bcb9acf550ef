// What scripts see of the engine: the binding layer's registration lists for the engine's own
// classes, run in ascending order when a script server starts, ahead of the shell's registry
// (order 3):
//
//   0  the engine: engine.Object, engine.GameObject, engine.Component, engine.Transform, the
//      value types, engine.Time, engine.Application, engine.Screen, engine.Debug, the assets
//      and their loading (engine.Resources, engine.AssetBundle), renderers, cameras, animators,
//      particle systems, audio sources, colliders and engine.Physics, engine.LayerMask, and
//      engine.NavMesh; engine.Object.Destroy and engine.NavMesh.SamplePosition and CalculatePath
//      are the application's overrides when it names them (overrides.h);
//   1  the UI layer, under engine.ui: rectangles, canvases, graphics, masks, controls, the event
//      system, raycasters and layout;
//   2  the tweening library, under engine.tween: tweens, sequences, eases, loop types, the
//      library's controls, and the tween shortcuts as methods of transforms and materials.
//
// Engine objects are weak handles (IsNull(obj) once destroyed); the value types are tables
// (platform/lua/engine_values.h) with methods and operators from their classes (v:Magnitude(), a + b);
// components are found and added by class name: go:GetComponent("Image"). Scripts get the
// members they use, not every member of the engine.
#pragma once

#include <vector>

#include "platform/lua/script_server.h"

namespace engine::script {

inline constexpr int kEngineListOrder = 0;
inline constexpr int kUiListOrder = 1;
inline constexpr int kTweenListOrder = 2;

std::vector<scriptbind::RegisterFunction> EngineRegistrationList();
std::vector<scriptbind::RegisterFunction> UiRegistrationList();
std::vector<scriptbind::RegisterFunction> TweenRegistrationList();

// Adds the three lists to the binding layer once per process; later calls do nothing. The
// composition root calls it before any script server starts.
void InstallRegistrationLists();

}  // namespace engine::script
