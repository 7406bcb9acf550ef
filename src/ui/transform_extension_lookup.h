// The component look-ups of the scene-object operations (rule 1 of transform_extension.h): the
// first component of a kind on t's own object, derived kinds included. One function per kind,
// in one header per component family, so an operation file includes the families it uses:
//   transform_extension_lookup_graphics.h      graphics of the engine and the shell
//   transform_extension_lookup_glyphs.h        the two glyph texts
//   transform_extension_lookup_emoji_text.h    the rich text
//   transform_extension_lookup_canvas.h        canvases, canvas groups, the rectangles mask
//   transform_extension_lookup_controls.h      selectables: sliders, input fields
//   transform_extension_lookup_views.h         scroll areas, list, scroll and page views
//   transform_extension_lookup_listeners.h     the click and drag listeners
//   transform_extension_lookup_behaviours.h    following, billboards, the post effect
//   transform_extension_lookup_controllers.h   the particle and material controllers
//   transform_extension_lookup_scene.h         cameras, renderers, animators, audio sources
//   transform_extension_lookup_physics.h       colliders
// The shell's components that do not derive from the engine kind an operation looks for (the
// circular image, the two glyph texts) have look-ups of their own, and the operations that name
// them take their branches through those.
//
// This header holds what every family builds on: the generic look-up, the UI rectangle, and the
// checks of rule 6: the object an operation works on, and the object arguments it uses itself,
// must exist; a failed check raises std::invalid_argument naming the operation.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"
#include "ui/get_or_add.h"

namespace TransformLookup {

// Rule 6 for an object argument: the object itself when it is alive; else an error naming the
// operation and what was missing ("the transform", "the target", ...).
template <class T>
T& Require(T* object, const char* operation, const char* what) {
    if (!engine::Object::IsAlive(object))
        throw std::invalid_argument(std::string(operation) + ": " + what + " is null");
    return *object;
}

// t itself, when it is alive; else the error of rule 6, naming the operation.
inline engine::Transform& Require(engine::Transform* t, const char* operation) {
    if (!engine::Object::IsAlive(t))
        throw std::invalid_argument(std::string("TransformExtension.") + operation + ": the transform is null");
    return *t;
}

// t as a UI rectangle, for the operations that use t itself as one; a plain transform is the
// caller's error as a null one is.
inline engine::ui::RectTransform& RequireRect(engine::Transform* t, const char* operation) {
    auto* rect = dynamic_cast<engine::ui::RectTransform*>(&Require(t, operation));
    if (!rect)
        throw std::invalid_argument(std::string("TransformExtension.") + operation +
                                    ": the transform is not a UI rectangle");
    return *rect;
}

// A layer number as the engine knows them: 0 to 31 (bit i of a layer mask is layer i).
inline int RequireLayer(int layer, const char* operation) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument(std::string(operation) + ": layer " + std::to_string(layer) +
                                    " is not one of 0 to 31");
    return layer;
}

template <class T>
T* First(const engine::Transform& t) {
    return t.gameObject()->GetComponent<T>();
}

// The component of that kind, added when the object has none (the operations whose rows say so).
using ::GetOrAdd;

// The UI rectangle of t's object: t itself when it is one.
inline engine::ui::RectTransform* Rect(engine::Transform& t) { return dynamic_cast<engine::ui::RectTransform*>(&t); }

}  // namespace TransformLookup
