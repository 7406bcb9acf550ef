// An overlay mask with rectangular holes, on the object of an image graphic: touches inside a
// hole pass through to what lies below, touches anywhere else stop at the mask. The holes also
// go to the image's material ("_Points_Num", "_Points"), whose shader leaves them undrawn.
//
// A hole is a vector (x, y, z, w) in the local coordinates of the mask's rectangle: it spans x
// to z and y to w, in either order, edges included. Holes are collected with AddPoints and take
// effect, on screen and for touches alike, only at UpdatePoints.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

class MultiRectMask : public engine::MonoBehaviour, public engine::ui::ICanvasRaycastFilter {
public:
    const char* TypeName() const override { return "MultiRectMask"; }

    // The holes as last pushed to the material; empty before the first push.
    std::vector<engine::Vector4> points;
    // The holes being collected.
    std::vector<engine::Vector4> pointsList;

    // Appends one hole to pointsList; nothing changes until UpdatePoints.
    void AddPoints(float x, float y, float z, float w);
    // Makes pointsList the holes: copies it into points and pushes it to the material of the
    // image graphic on this object ("_Points_Num" the count; "_Points" the holes, left as it was
    // when there are none, since an empty array cannot be set).
    void UpdatePoints();
    // Empties pointsList; the holes in effect stay until the next UpdatePoints.
    void ClearPoints();

    // The two-dimensional cross product of p2 - p1 and p - p1.
    static float getCross(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p);

    // False when the point lies in one of the holes.
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) const override;

protected:
    void Start() override;

private:
    engine::Ref<engine::ui::RectTransform> _rectTransform;
};
