#include "ui/physics_raycaster_extension.h"

#include "ui/transform_extension_lookup.h"

void PhysicsRaycasterExtension::SetEventMask(engine::ui::PhysicsRaycaster* r, int mask) {
    TransformLookup::Require(r, "PhysicsRaycasterExtension.SetEventMask", "the raycaster").SetEventMask(mask);
}
