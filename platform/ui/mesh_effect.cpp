/*
 * Adds shadow and outline copies to a graphic's mesh by unpacking it into a triangle stream,
 * extending that and writing it back. The setters mark the graphic dirty so that its mesh is
 * rebuilt.
 */
#include "platform/ui/mesh_effect.h"

namespace engine::ui {

void Shadow::SetEffectColor(Color c) {
    _color = c;
    Dirty();
}

void Shadow::SetEffectDistance(Vector2 d) {
    _distance = d;
    Dirty();
}

void Shadow::SetUseGraphicAlpha(bool v) {
    _useGraphicAlpha = v;
    Dirty();
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, Color32 color, size_t start, size_t end, float x,
                         float y) const {
    size_t needed = verts.size() + (end - start);
    verts.reserve(needed);
    for (size_t i = start; i < end; ++i) {
        UIVertex original = verts[i];
        // The original moves to the end and its old slot takes the shifted copy, so the copies are
        // drawn first and lie behind.
        verts.push_back(original);
        UIVertex moved = original;
        moved.position.x += x;
        moved.position.y += y;
        Color32 c = color;
        // Alpha 128 on a vertex of alpha 128 gives 64.
        if (_useGraphicAlpha) c.a = static_cast<uint8_t>(c.a * original.color.a / 255);
        moved.color = c;
        verts[i] = moved;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ApplyShadow(stream, Color32::FromColor(_color), 0, stream.size(), _distance.x, _distance.y);
    // The stream already contains the originals, so the old mesh must go first.
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
}

void Outline::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    Color32 c = Color32::FromColor(effectColor());
    Vector2 d = effectDistance();
    size_t start = 0, end = stream.size();
    const float offsets[4][2] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    for (auto& o : offsets) {
        ApplyShadow(stream, c, start, end, o[0], o[1]);
        // The next pass works on the originals just appended. Six vertices grow to 12, 18, 24 and
        // 30, with the originals last.
        start = end;
        end = stream.size();
    }
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
}

}  // namespace engine::ui
