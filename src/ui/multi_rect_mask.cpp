#include "ui/multi_rect_mask.h"

#include <algorithm>

#include "platform/render/shader.h"
#include "platform/ui/image.h"

using engine::Vector2;

void MultiRectMask::Start() { _rectTransform = dynamic_cast<engine::ui::RectTransform*>(transform()); }

void MultiRectMask::AddPoints(float x, float y, float z, float w) { pointsList.push_back({x, y, z, w}); }

void MultiRectMask::ClearPoints() { pointsList.clear(); }

void MultiRectMask::UpdatePoints() {
    points = pointsList;
    auto* image = GetComponent<engine::ui::Image>();
    if (!image) return;
    engine::Material* m = image->material();
    if (!m) return;
    static const int kCount = engine::Shader::PropertyToID("_Points_Num");
    static const int kPoints = engine::Shader::PropertyToID("_Points");
    m->SetInt(kCount, static_cast<int>(points.size()));
    if (!points.empty()) m->SetVectorArray(kPoints, points);
}

float MultiRectMask::getCross(Vector2 p1, Vector2 p2, Vector2 p) {
    return (p2.x - p1.x) * (p.y - p1.y) - (p2.y - p1.y) * (p.x - p1.x);
}

bool MultiRectMask::IsRaycastLocationValid(Vector2 screenPoint, const engine::Camera* eventCamera) const {
    if (points.empty()) return true;
    // A mask asked before it started measures against its own rectangle all the same.
    engine::ui::RectTransform* rt = _rectTransform.Get();
    if (!rt) rt = dynamic_cast<engine::ui::RectTransform*>(transform());
    Vector2 p;
    if (!rt || !engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, eventCamera, p))
        return true;
    // Plain containment, edges included. It agrees with the corner cross products for every
    // hole with an area, and unlike them keeps a hole of no width or height to what it spans.
    for (const engine::Vector4& hole : points) {
        if (p.x >= std::min(hole.x, hole.z) && p.x <= std::max(hole.x, hole.z) && p.y >= std::min(hole.y, hole.w) &&
            p.y <= std::max(hole.y, hole.w))
            return false;
    }
    return true;
}
