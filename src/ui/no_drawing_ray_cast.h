// An invisible hit target: a maskable graphic that adds no geometry but takes raycasts over its
// whole rectangle, so an object without a picture can still be clicked (the click operations
// add one to UI rectangles that have no graphic).
#pragma once

#include "platform/ui/graphic.h"

class NoDrawingRayCast : public engine::ui::MaskableGraphic {
public:
    const char* TypeName() const override { return "NoDrawingRayCast"; }

protected:
    // Only clears the vertex buffer.
    void OnPopulateMesh(engine::ui::VertexHelper& vh) override { vh.Clear(); }
};
