/*
 * Builds a disc or ring mesh around the pivot and tests touches against the same outlines.
 * OnPopulateMesh stores the outline vertices while it emits the mesh, and IsRaycastLocationValid
 * later counts crossings over them, so the two must stay in step. Update only limits the thickness
 * that the next build reads.
 */
#include "ui/circle_image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"
#include "ui/whole_number.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

void CircleImage::Update() {
    engine::ui::RectTransform* rt = rectTransform();
    if (!rt) return;
    // A rectangle of negative width keeps the ring at 0, not below.
    thickness = std::clamp(thickness, 0.0f, std::max(0.0f, rt->rect().width * 0.5f));
}

void CircleImage::OnPopulateMesh(engine::ui::VertexHelper& vh) {
    vh.Clear();
    // The outlines are emptied before the early return, so with a sprite and no segments no point
    // is hit.
    innerVertices.clear();
    outterVertices.clear();
    if (segements < 1) return;

    engine::Rect rect = rectTransform()->rect();
    const float w = rect.width, h = rect.height;
    const float px = rectTransform()->pivot().x;
    // Both radii follow from the width and the pivot's x; the height plays no part. Width 100,
    // pivot 0.5 and thickness 5 give 50 and 45.
    const float outer = w * px;
    const float inner = w * px - thickness;
    const float step = 6.2831855f / static_cast<float>(segements);
    // More than a full turn draws the full turn (without closing it, which only exactly 1 does);
    // NaN or a negative part draws nothing.
    const int n = std::clamp(TruncatedInt(static_cast<float>(segements) * fillPercent), 0, segements);

    engine::Sprite* s = overrideSprite();
    Vector4 uv = s ? s->outerUV() : Vector4{};
    const Vector2 uvCentre{(uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f};
    // Texture units per rectangle unit; an empty rectangle maps everything to the centre.
    const float du = w != 0 ? (uv.z - uv.x) / w : 0;
    const float dv = h != 0 ? (uv.w - uv.y) / h : 0;
    const engine::Color32 colour = engine::Color32::FromColor(color());
    // Positions are relative to the pivot, which takes the middle of the sprite's texture area.
    // With width 100 and u from 0 to 1, du is 0.01 and x = 50 maps to u = 1.
    auto add = [&](Vector3 pos) { vh.AddVert(pos, colour, {uvCentre.x + pos.x * du, uvCentre.y + pos.y * dv}); };
    auto at = [](float angle, float radius) { return Vector3{std::cos(angle) * radius, std::sin(angle) * radius, 0}; };

    const bool closed = fillPercent == 1.0f;
    float angle = 0;
    if (!fill) {
        for (int k = 0; k < n; ++k, angle += step) {
            // The inner vertex must be added first: the triangles below rely on inner vertices at
            // 2k and outer ones at 2k + 1. Piece 0 is (1, 0, 3) and (0, 2, 3).
            Vector3 in = at(angle, inner), out = at(angle, outer);
            add(in);
            innerVertices.push_back(in);
            add(out);
            outterVertices.push_back(out);
        }
        for (int k = 0; k + 1 < n; ++k) {
            vh.AddTriangle(2 * k + 1, 2 * k, 2 * k + 3);
            vh.AddTriangle(2 * k, 2 * k + 2, 2 * k + 3);
        }
        if (closed && n > 0) {
            vh.AddTriangle(2 * n - 1, 2 * n - 2, 1);
            vh.AddTriangle(2 * n - 2, 0, 1);
        }
        return;
    }
    // The centre is vertex 0, so the rim runs from 1 to n. For n = 3 the fan is (1, 0, 2) and (2,
    // 0, 3), and closing adds (3, 0, 1).
    add({0, 0, 0});
    for (int k = 1; k <= n; ++k, angle += step) {
        Vector3 out = at(angle, outer);
        add(out);
        outterVertices.push_back(out);
    }
    for (int k = 1; k < n; ++k) vh.AddTriangle(k, 0, k + 1);
    if (closed && n > 0) vh.AddTriangle(n, 0, 1);
}

int CircleImage::CountCrossings(const std::vector<Vector3>& outline, Vector2 p) {
    int count = 0;
    const size_t size = outline.size();
    for (size_t i = 0; i < size; ++i) {
        const Vector3& a = outline[i];
        const Vector3& b = outline[(i + 1) % size];
        // Counts edges crossed by a ray from p towards +x. One end is inclusive and the other
        // strict, so a vertex shared by two edges is not counted twice where the outline passes
        // through, and a level edge never reaches the division by b.y - a.y.
        bool spans = (a.y <= p.y && b.y > p.y) || (a.y > p.y && b.y <= p.y);
        if (spans && p.x < a.x + (b.x - a.x) * ((p.y - a.y) / (b.y - a.y))) ++count;
    }
    return count;
}

bool CircleImage::IsRaycastLocationValid(Vector2 screenPoint, const engine::Camera* eventCamera) const {
    if (!overrideSprite()) return true;
    Vector2 local;
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera,
                                                                              local))
        return false;
    // In a full ring of radii 45 and 50, the centre crosses both outlines, 2 in all, and misses; a
    // point at x = 47 crosses only the outer one and hits. A disc has no inner outline, so that
    // count is 0.
    int crossings = CountCrossings(innerVertices, local) + CountCrossings(outterVertices, local);
    return crossings % 2 == 1;
}
