// Where content sits in a rectangle: three rows (upper, middle, lower) by three columns (left,
// centre, right), numbered 0 to 8 in reading order.
#pragma once

namespace engine::ui {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

// The anchor's place as fractions of the rectangle: x 0, 0.5, 1 for left, centre, right; y 0,
// 0.5, 1 for lower, middle, upper.
inline float AnchorX(TextAnchor a) { return (static_cast<int>(a) % 3) * 0.5f; }
inline float AnchorY(TextAnchor a) { return 1.0f - (static_cast<int>(a) / 3) * 0.5f; }

}  // namespace engine::ui
