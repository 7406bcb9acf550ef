// Pose, hierarchy, UI rectangle, colour, canvas, follow and miscellaneous operations.
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup.h"

engine::Vector2 TransformExtension::tempVec2{};
engine::Vector3 TransformExtension::tempVec3{};
engine::Color32 TransformExtension::tempColor{0, 0, 0, 0};
engine::Color TransformExtension::tempColorF{0, 0, 0, 0};

void TransformExtension::SetVisible(engine::Transform* t, bool visible) {
    TransformLookup::Require(t, "SetVisible").gameObject()->SetActive(visible);
}
