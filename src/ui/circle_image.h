// A circular image: a disc or a ring, whole or cut to a part of the turn, built as a fan of
// `segements` pieces around the pivot and textured with the sprite as if the sprite covered
// the rectangle. Angles start at +x and turn counterclockwise.
//
// Its hit test matches what it draws: with a sprite, a point hits when it lies inside the outer
// outline and outside the inner one (crossings counted over both outlines of the last mesh
// build); without a sprite, the whole rectangle takes touches.
//
// `thickness` is kept within 0 to half the rectangle's width, once a frame; the new value shows
// at the next mesh build. `segements` below 1 draws nothing.
#pragma once

#include <vector>

#include "ui/base_image.h"

class CircleImage : public BaseImage {
public:
    const char* TypeName() const override { return "CircleImage"; }

    // The part of the full turn drawn; exactly 1 closes the shape. More than 1 draws one full
    // turn, NaN or less than 0 nothing.
    float fillPercent = 1;
    // True: a filled disc or sector; false: a ring or ring segment.
    bool fill = true;
    // The ring's width in the rectangle's units.
    float thickness = 5;
    // Segments of a full turn.
    int segements = 20;

    // The outlines of the last mesh build, in the rectangle's local coordinates: the ring's
    // inner vertices (empty for a disc) and the outer ones.
    std::vector<engine::Vector3> innerVertices;
    std::vector<engine::Vector3> outterVertices;

    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) const override;

protected:
    void Update() override;
    void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

private:
    static int CountCrossings(const std::vector<engine::Vector3>& outline, engine::Vector2 p);
};
