/*
 * Turns the scaler's settings into the two numbers a root canvas needs, its scale factor and its
 * reference pixels per unit. Handle does the work, called on enabling and again by each canvas
 * pass, so the plain setters take effect at the next pass. Disabling unregisters the scaler and
 * puts the canvas back to 1 and 100.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_update_registry.h"

namespace engine::ui {

void CanvasScaler::OnEnable() {
    CanvasUpdateRegistry::AddScaler(this);
    Handle();
}

void CanvasScaler::OnDisable() {
    CanvasUpdateRegistry::RemoveScaler(this);
    if (auto* c = GetComponent<Canvas>()) {
        c->SetScaleFactor(1);
        c->SetReferencePixelsPerUnit(100);
    }
}

void CanvasScaler::Handle() {
    auto* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return;
    float scale = 1, refPPU = _refPPU;
    switch (_mode) {
        case ScaleMode::ConstantPixelSize: scale = _scaleFactor; break;
        case ScaleMode::ScaleWithScreenSize: {
            RectInt px = canvas->pixelRect();
            float w = static_cast<float>(px.width), h = static_cast<float>(px.height);
            // Leaves the scale at 1 for an empty screen or reference, which would otherwise reach
            // a division or a logarithm of zero.
            if (w <= 0 || h <= 0 || _reference.x <= 0 || _reference.y <= 0) break;
            switch (_matchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float lw = std::log2(w / _reference.x), lh = std::log2(h / _reference.y);
                    float m = std::clamp(_match, 0.0f, 1.0f);
                    // On 1600 x 600 against 800 x 600 the logarithms are 1 and 0; match 0.5 gives
                    // 2^0.5, about 1.41.
                    scale = std::pow(2.0f, lw + (lh - lw) * m);
                    break;
                }
                case ScreenMatchMode::Expand: scale = std::min(w / _reference.x, h / _reference.y); break;
                case ScreenMatchMode::Shrink: scale = std::max(w / _reference.x, h / _reference.y); break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float target = 72;
            switch (_unit) {
                case Unit::Centimeters: target = 2.54f; break;
                case Unit::Millimeters: target = 25.4f; break;
                case Unit::Inches: target = 1; break;
                case Unit::Points: target = 72; break;
                case Unit::Picas: target = 6; break;
            }
            // At 96 dots per inch in points, the scale is 96 / 72 = 1.33 and a set 100 pixels per
            // unit becomes 75.
            scale = Screen::dpi() / target;
            refPPU = _refPPU * target / 96.0f;  // sprites are drawn at 96 dots per inch
            break;
        }
    }
    canvas->SetScaleFactor(scale);
    canvas->SetReferencePixelsPerUnit(refPPU);
}

}  // namespace engine::ui
