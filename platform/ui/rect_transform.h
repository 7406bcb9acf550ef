// The transform of UI objects: a rectangle placed inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle; with both anchors at one point the rectangle
// keeps its size (sizeDelta) and with anchors apart it stretches with the parent by the anchor
// distance, sizeDelta adding to that. The pivot (fractions of the rectangle) is the point that
// anchoredPosition places, relative to the anchor point; the rectangle's local coordinates have
// their origin at the pivot. A parent that is not a RectTransform counts as an empty rectangle
// at its origin.
//
// The local position is what the transform keeps: the anchored position is read from it. When
// the parent's rectangle changes, the anchored position stays and the object moves with its
// anchors (a stretched child grows with its parent). Re-parenting keeps the local position (or
// the world pose, when asked), as for any transform.
//
// Install on a scene object with GameObject::ReplaceTransform<RectTransform>().
#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/transform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    const char* TypeName() const override { return "RectTransform"; }

    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 v);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v);
    Vector2 anchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const { return {_anchoredPosition.x, _anchoredPosition.y, localPosition().z}; }
    void SetAnchoredPosition3D(Vector3 v);
    // The lower-left and upper-right corners relative to the anchors; setting one keeps the other.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The rectangle in local coordinates (origin at the pivot).
    Rect rect() const;
    // Corners, in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Makes the rectangle `size` long on an axis with the anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The parent's rectangle (empty for a parent that is not a RectTransform).
    Rect parentRect() const;
    // Ancestors up to the root.
    int depth() const;

protected:
    void OnPoseChanged() override;
    void TakeOver(Transform& from) override;

private:
    Vector2 _anchorMin{0.5f, 0.5f}, _anchorMax{0.5f, 0.5f}, _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
    Vector2 _anchoredPosition;
    Rect _lastRect{-50, -50, 100, 100};
    Transform* _lastParent = nullptr;
    uint64_t _childSignature = 0;
    bool _applying = false;

    Vector2 AnchorReference() const;
    void SyncAnchored();
    void ApplyPosition();
    void Refresh();
    void RectMaybeChanged();
    void NotifyDimensions();
    void NotifyParentChanged();
    void CheckChildren();
    uint64_t ChildSignature() const;
};

// Screen points and UI rectangles. A null camera stands for an overlay canvas, whose world
// coordinates are screen pixels.
class RectTransformUtility {
public:
    // The point of the rectangle's plane under a screen point, in its local coordinates; false
    // when the camera's ray runs parallel to the plane or away from it.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector2& local);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector3& world);
    // Whether a screen point lies inside the rectangle (lower and left edges included).
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* camera);
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

}  // namespace engine::ui
