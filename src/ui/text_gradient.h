// A two-colour gradient over every glyph quad of the UI graphic on the same object, each glyph
// getting the whole gradient on its own: HOR runs from the source colour on a glyph's left edge
// to the destination colour on its right edge, VER from the top edge down. The fields are read
// at the graphic's next mesh rebuild; writing them marks nothing.
#pragma once

#include <vector>

#include "platform/ui/mesh_effect.h"

class TextGradient : public engine::ui::BaseMeshEffect {
public:
    enum class GradientDir { HOR = 0, VER = 1 };

    const char* TypeName() const override { return "TextGradient"; }

    engine::Color colorSrc = engine::Color::white();
    engine::Color colorDst{0, 1, 0, 1};
    GradientDir gradientDir = GradientDir::VER;

    // While active: the mesh as a triangle list, recoloured, then written back.
    void ModifyMesh(engine::ui::VertexHelper& vh) override;
    // Recolours a triangle list quad by quad (six vertices, corners 0, 1, 2, 2, 3, 0); a last
    // group of fewer than six keeps its colours. Other directions change nothing.
    void ModifyVertices(std::vector<engine::ui::UIVertex>& list) const;
    // Replaces the colour of one vertex; an index outside the list changes nothing.
    static void setColor(std::vector<engine::ui::UIVertex>& list, size_t index, engine::Color colour);
};
