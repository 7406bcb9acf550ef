#include "ui/text_gradient.h"

void TextGradient::setColor(std::vector<engine::ui::UIVertex>& list, size_t index, engine::Color colour) {
    if (index < list.size()) list[index].color = engine::Color32::FromColor(colour);
}

void TextGradient::ModifyVertices(std::vector<engine::ui::UIVertex>& list) const {
    // Positions in a group of six: 0, 5 top-left; 1 top-right; 2, 3 bottom-right; 4 bottom-left.
    static constexpr size_t kLeft[3] = {0, 4, 5}, kRight[3] = {1, 2, 3};
    static constexpr size_t kTop[3] = {0, 1, 5}, kBottom[3] = {2, 3, 4};
    const size_t* src;
    const size_t* dst;
    switch (gradientDir) {
        case GradientDir::HOR: src = kLeft, dst = kRight; break;
        case GradientDir::VER: src = kTop, dst = kBottom; break;
        default: return;
    }
    // Only whole groups are glyphs; a short rest (from a mesh that is not made of quads) keeps
    // its colours.
    for (size_t i = 0; i + 6 <= list.size(); i += 6)
        for (int k = 0; k < 3; ++k) {
            setColor(list, i + src[k], colorSrc);
            setColor(list, i + dst[k], colorDst);
        }
}

void TextGradient::ModifyMesh(engine::ui::VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<engine::ui::UIVertex> list;
    vh.GetUIVertexStream(list);
    ModifyVertices(list);
    // Without this the recoloured triangles would be added to the old ones.
    vh.Clear();
    vh.AddUIVertexTriangleStream(list);
}
