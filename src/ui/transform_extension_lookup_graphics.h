// Look-ups of the graphic family: what draws on a UI rectangle.
#pragma once

#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/circle_image.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

// Every graphic: images and texts of the engine and the shell, CircleImage, NoDrawingRayCast.
inline engine::ui::Graphic* Graphic(const engine::Transform& t) { return First<engine::ui::Graphic>(t); }
// The engine's image and the shell's images built on it (ImageText, ImageEtc, HeadInfoImage).
inline engine::ui::Image* Image(const engine::Transform& t) { return First<engine::ui::Image>(t); }
// The engine's text and the shell's rich text built on it (EmojiText).
inline engine::ui::Text* Text(const engine::Transform& t) { return First<engine::ui::Text>(t); }
// The circular image, a graphic of its own beside the engine's image.
inline ::CircleImage* CircleImage(const engine::Transform& t) { return First<::CircleImage>(t); }

}  // namespace TransformLookup
