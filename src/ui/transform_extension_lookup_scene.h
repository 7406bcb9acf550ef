// Look-ups of the engine's scene kinds: cameras, renderers, animators and audio sources.
#pragma once

#include "platform/render/animator.h"
#include "platform/render/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline engine::Camera* Camera(const engine::Transform& t) { return First<engine::Camera>(t); }
// Every renderer: mesh, skinned mesh and sprite renderers.
inline engine::Renderer* Renderer(const engine::Transform& t) { return First<engine::Renderer>(t); }
inline engine::Animator* Animator(const engine::Transform& t) { return First<engine::Animator>(t); }
inline engine::AudioSource* AudioSource(const engine::Transform& t) { return First<engine::AudioSource>(t); }

}  // namespace TransformLookup
