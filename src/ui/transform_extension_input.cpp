// Pointer listeners, list, scroll and page views.
#include "ui/no_drawing_ray_cast.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup.h"

namespace {
// Gives an object without a graphic an invisible one, so that raycasts find it. Adding a
// graphic turns a plain transform into a rectangle: the object's transform afterwards.
engine::Transform& MakeHitTestable(engine::Transform& t) {
    engine::GameObject* go = t.gameObject();
    if (!TransformLookup::Graphic(t)) go->AddComponent<NoDrawingRayCast>();
    return *go->transform();
}
}  // namespace

void TransformExtension::AddClickEventListener(engine::Transform* t,
                                               const ClickEventTriggerListener::EventPosDelegate& action) {
    engine::Transform& self = MakeHitTestable(TransformLookup::Require(t, "AddClickEventListener"));
    ClickEventTriggerListener::Get(&self)->_onClick = action;
}
