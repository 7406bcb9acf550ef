// Canvases: the roots of UI drawing. A canvas draws the graphics below it, in hierarchy order
// (an object before its children, siblings in order), except those below a nested canvas that
// overrides sorting, which draws on its own.
//
// A root canvas in a screen-space mode drives its own rectangle: it covers the screen (or its
// camera's view) with a size of the screen's pixels divided by the scale factor, so children lay
// out in reference units.
//   - ScreenSpaceOverlay: drawn over every camera; world units are screen pixels, the
//     rectangle's centre at the screen's centre, its scale the scale factor.
//   - ScreenSpaceCamera: drawn by `worldCamera`, `planeDistance` in front of it, facing it, and
//     scaled to fill its view. Without a camera it behaves as an overlay.
//   - WorldSpace: a rectangle in the scene like any other; nothing is driven.
// The canvas pass (each frame's Layout phase, and ForceUpdateCanvases) brings root canvases up
// to date before layout runs.
#pragma once

#include <optional>

#include "platform/engine/math.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_behaviour.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public UIBehaviour {
public:
    const char* TypeName() const override { return "Canvas"; }

    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode m);
    Camera* worldCamera() const { return _camera.Get(); }
    void SetWorldCamera(Camera* c);
    float planeDistance() const { return _planeDistance; }
    void SetPlaneDistance(float d);

    // A nested canvas that overrides sorting has its own sorting order and layer; one that does
    // not takes those of the canvas above it. sortingOrder() and sortingLayerID() give the
    // values in effect.
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool v);
    int sortingOrder() const;
    void SetSortingOrder(int order);
    int sortingLayerID() const;
    void SetSortingLayerID(int id);

    // The scale factor of a root canvas (set by its canvas scaler); nested canvases use their
    // root's.
    float scaleFactor() const;
    void SetScaleFactor(float f);
    float referencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float v) { _referencePixelsPerUnit = v; }
    bool pixelPerfect() const;
    void SetPixelPerfect(bool v) { _pixelPerfect = v; }

    // The nearest enabled canvas on the object of `t` or above it; null when there is none.
    static Canvas* NearestFrom(const Transform* t);
    bool isRootCanvas() const;
    // The outermost enabled canvas at or above this one.
    Canvas* rootCanvas() const;
    // The canvas whose drawing this one is part of: itself when it is a root or overrides
    // sorting, else the sorting root above it.
    Canvas* sortingRoot() const;
    // The camera through which screen points see this canvas: null for an overlay.
    Camera* eventCamera() const;
    // The pixels of the screen (or camera view) the canvas covers.
    RectInt pixelRect() const;
    // The place of this root among the enabled overlay roots, by sorting order (0 drawn first).
    int renderOrder() const;

    // Runs the canvas pass now: scalers, root canvases, pending layout, clipping, pending
    // graphics, drawing order. Called during the pass itself it does nothing.
    static void ForceUpdateCanvases();

    // Brings a root canvas's rectangle up to date with the screen and its camera.
    void UpdateRootRect();

protected:
    bool needsRectTransform() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> _camera;
    float _planeDistance = 100;
    bool _overrideSorting = false;
    int _sortingOrder = 0, _sortingLayerID = 0;
    float _scaleFactor = 1, _referencePixelsPerUnit = 100;
    bool _pixelPerfect = false;
    bool _claimed = false;
    // The rectangle as authored, kept while the canvas drives it as a root canvas; a canvas
    // that becomes nested (a layout hung under the UI root) gets it back, so its parent lays
    // it out as its author meant rather than by the screen.
    struct AuthoredRect {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
        Vector3 localPosition, localScale;
        Quaternion localRotation;
    };
    std::optional<AuthoredRect> _authored;
    Canvas* ParentCanvas() const;
};

}  // namespace engine::ui
