// Sets the scale factor of the root canvas on its object, each canvas pass and when enabled.
//   - ConstantPixelSize: the set scale factor.
//   - ScaleWithScreenSize: the screen against the reference resolution. MatchWidthOrHeight
//     blends, in logarithmic space, the width's ratio (match 0) and the height's (match 1):
//     a 2400 x 1080 screen on 1280 x 720 with match 1 scales by 1.5; Expand takes the smaller
//     ratio, Shrink the larger.
//   - ConstantPhysicalSize: the screen's dots per inch against the target density of the unit.
#pragma once

#include "platform/engine/math.h"
#include "platform/ui/ui_behaviour.h"

namespace engine::ui {

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    const char* TypeName() const override { return "CanvasScaler"; }

    ScaleMode uiScaleMode() const { return _mode; }
    void SetUiScaleMode(ScaleMode m) { _mode = m; }
    Vector2 referenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 r) { _reference = r; }
    ScreenMatchMode screenMatchMode() const { return _matchMode; }
    void SetScreenMatchMode(ScreenMatchMode m) { _matchMode = m; }
    float matchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float m) { _match = m; }
    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float f) { _scaleFactor = f; }
    float referencePixelsPerUnit() const { return _refPPU; }
    void SetReferencePixelsPerUnit(float v) { _refPPU = v; }
    Unit physicalUnit() const { return _unit; }
    void SetPhysicalUnit(Unit u) { _unit = u; }

    // Computes the scale and sets it on the canvas (only a root canvas is scaled).
    void Handle();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ScaleMode _mode = ScaleMode::ConstantPixelSize;
    Vector2 _reference{800, 600};
    ScreenMatchMode _matchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _match = 0, _scaleFactor = 1, _refPPU = 100;
    Unit _unit = Unit::Points;
};

}  // namespace engine::ui
