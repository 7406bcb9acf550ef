// Look-ups of the two glyph texts: the image one (an image graphic) and the scene one (a plain
// component that no graphic look-up finds).
#pragma once

#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline ::ImageText* ImageText(const engine::Transform& t) { return First<::ImageText>(t); }
inline ::ImgText* ImgText(const engine::Transform& t) { return First<::ImgText>(t); }

}  // namespace TransformLookup
