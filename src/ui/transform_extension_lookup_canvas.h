// Look-ups of what acts on a canvas or on a UI subtree as a whole: the canvas itself, the group
// fade, and the shell's raycast filter of several rectangles.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "ui/multi_rect_mask.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

inline engine::ui::Canvas* Canvas(const engine::Transform& t) { return First<engine::ui::Canvas>(t); }
inline engine::ui::CanvasGroup* CanvasGroup(const engine::Transform& t) { return First<engine::ui::CanvasGroup>(t); }
inline ::MultiRectMask* MultiRectMask(const engine::Transform& t) { return First<::MultiRectMask>(t); }

}  // namespace TransformLookup
