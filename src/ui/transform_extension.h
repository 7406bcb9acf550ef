// The operations on scene objects that scripts call, as methods of the object's transform. Every
// operation is static and takes the transform it works on first.
//
// Rules common to every operation:
//   1. Look-up. An operation that needs a component takes the first component of that kind on
//      t's own object (not on its children or parents unless it says so). A kind matches the
//      kinds derived from it: a look-up for a text graphic also finds the shell's rich text, one
//      for an image graphic finds the shell's images built on it, one for a graphic finds every
//      graphic (NoDrawingRayCast included), one for an input field finds the shell's own field.
//      The look-ups live in transform_extension_lookup.h, one per kind.
//   2. Missing component: the operation does nothing, or gives its default result (0, false,
//      null, the empty text, or 0 for each out value).
//   3. Only the operations that say so add a component when it is missing.
//   4. Handlers passed to the listener operations are held as script function references.
//   5. Index conventions, where indices cross, are stated by the operations that take them.
//   6. A null t, or a null object argument the operation uses itself, raises
//      std::invalid_argument, which the binding layer turns into the script's error result.
//
// Colours from scripts are bytes 0 to 255 per channel (graphic colours) or floats (materials).
// Main thread only: the operations touch engine objects and share the scratch values below.
//
// The declarations come in sections, one per group of operations; each section's definitions
// live in the .cpp file it names.
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/transform.h"
#include "render/shader.h"
#include "tween/tween.h"
#include "ui/click_event_trigger_listener.h"

struct lua_State;

class TransformExtension {
public:
    TransformExtension() = delete;

    // Scratch values of single calls; they carry nothing from one call to the next.
    static engine::Vector2 tempVec2;
    static engine::Vector3 tempVec3;
    static engine::Color32 tempColor;
    static engine::Color tempColorF;

    // ---- Pose, hierarchy, UI rectangle, colour, canvas, follow, miscellaneous ----
    // (transform_extension_objects.cpp)

    // Sets the active state of t's object.
    static void SetVisible(engine::Transform* t, bool visible);

    // ---- Images, text, materials, animators, particles, audio ----
    // (transform_extension_media.cpp)

    // The image graphic's sprite := the sprite of that name in the atlas of the bundle (which
    // must be loaded); with withNativeSize the image takes the sprite's size, and an ImageEtc
    // takes the atlas's alpha page of the sprite's texture. Then, independently, a CircleImage
    // takes the sprite too. A sprite that is not found leaves the images as they were.
    static void SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName);
    static void SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName,
                          bool withNativeSize);
    // The image's fill amount.
    static void SetPercent(engine::Transform* t, float value);
    // The text of the first of: a text graphic (rich text included); else an input field; else
    // both glyph texts, the image one (ImageText) and the scene one (ImgText), each when present.
    static void SetText(engine::Transform* t, const std::string& str);
    // Gets or adds the object's MaterialController and replaces its main material.
    static void SetMainMaterial(engine::Transform* t, engine::Material* material);

    // ---- Pointer listeners, list, scroll and page views ----
    // (transform_extension_input.cpp)

    // Makes the object hit-testable (a NoDrawingRayCast when it has no graphic), gets or adds
    // its click listener and replaces its click callback.
    static void AddClickEventListener(engine::Transform* t, const ClickEventTriggerListener::EventPosDelegate& action);

    // ---- Tweens ----
    // (transform_extension_tweens.cpp)

    // Turns t's local rotation to the Euler angles (0, 0, val) over `duration` seconds, the
    // whole angle travelled: 720 makes two full turns.
    static std::shared_ptr<engine::tween::RotationTweener> DORotateUI(engine::Transform* target, float val,
                                                                      float duration);
};

namespace GameClient {
// The script view: each section's operations as methods of the engine's transform class (the
// class may be registered by the engine's list before or after; the methods join it either way).
void BindTransformExtensionObjects(lua_State* L);
void BindTransformExtensionMedia(lua_State* L);
void BindTransformExtensionInput(lua_State* L);
void BindTransformExtensionTweens(lua_State* L);
}  // namespace GameClient
