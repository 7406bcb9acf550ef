// The component look-ups of the scene-object operations (rule 1 of transform_extension.h): the
// first component of a kind on t's own object, derived kinds included. One function per kind:
// the shell's components that do not derive from the engine kind an operation looks for (the
// circular image, the two glyph texts) have look-ups of their own, and the operations that name
// them take their branches through those.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/transform.h"
#include "ui/circle_image.h"
#include "ui/image_etc.h"
#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui/graphic.h"
#include "ui/image.h"
#include "ui/input_field.h"
#include "ui/text.h"

namespace TransformLookup {

// t itself, when it is alive; else the error of rule 6, naming the operation.
inline engine::Transform& Require(engine::Transform* t, const char* operation) {
    if (!engine::Object::IsAlive(t))
        throw std::invalid_argument(std::string("TransformExtension.") + operation + ": the transform is null");
    return *t;
}

template <class T>
T* First(const engine::Transform& t) {
    return t.gameObject()->GetComponent<T>();
}

// Every graphic: images and texts of the engine and the shell, NoDrawingRayCast.
inline engine::ui::Graphic* Graphic(const engine::Transform& t) { return First<engine::ui::Graphic>(t); }
// The engine's image and the shell's images built on it.
inline engine::ui::Image* Image(const engine::Transform& t) { return First<engine::ui::Image>(t); }
// The engine's text and the shell's rich text built on it.
inline engine::ui::Text* Text(const engine::Transform& t) { return First<engine::ui::Text>(t); }
// The engine's input field and the shell's own.
inline engine::ui::InputField* InputField(const engine::Transform& t) { return First<engine::ui::InputField>(t); }
// The circular image, a graphic of its own beside the engine's image.
inline ::CircleImage* CircleImage(const engine::Transform& t) { return First<::CircleImage>(t); }
// The two glyph texts: the image one (an image graphic) and the scene one (a plain component).
inline ::ImageText* ImageText(const engine::Transform& t) { return First<::ImageText>(t); }
inline ::ImgText* ImgText(const engine::Transform& t) { return First<::ImgText>(t); }

}  // namespace TransformLookup
