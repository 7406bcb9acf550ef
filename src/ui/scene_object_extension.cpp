#include "ui/scene_object_extension.h"

#include "platform/engine/log.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup.h"

namespace {

engine::Transform* TransformOf(engine::GameObject* go, const char* operation) {
    return TransformLookup::Require(go, operation, "the scene object").transform();
}

// The engine refuses a parent below the object itself (or the object itself); the script hears
// of it through the log, since the operation gives no result.
void ParentOrLog(engine::Transform& t, engine::Transform* parent, bool posStay) {
    if (!t.SetParent(parent, posStay))
        engine::Debug::LogError("[SceneObjectExtension.SetParent]: " + parent->gameObject()->name() + " is " +
                                t.gameObject()->name() + " or lies below it; the parent stays");
}

}  // namespace

void SceneObjectExtension::SetParent(engine::GameObject* go, engine::Transform* parent, bool posStay) {
    ParentOrLog(*TransformOf(go, "SceneObjectExtension.SetParent"), parent, posStay);
}

void SceneObjectExtension::SetParent(engine::GameObject* go, engine::GameObject* parentObj, bool posStay) {
    static constexpr const char* kOperation = "SceneObjectExtension.SetParent";
    engine::Transform* t = TransformOf(go, kOperation);
    ParentOrLog(*t, TransformLookup::Require(parentObj, kOperation, "the parent").transform(), posStay);
}

void SceneObjectExtension::Reset(engine::GameObject* go) {
    engine::Transform* t = TransformOf(go, "SceneObjectExtension.Reset");
    TransformExtension::SetVisible(t, true);
    TransformExtension::SetScale(t, 1, 1, 1);
    // This is a world pose, whereas SetPosition and SetRotation work on local values: under an
    // unrotated, unscaled parent at (5, 0, 0) the local position becomes (-5, 0, 0).
    t->SetPositionAndRotation(engine::Vector3::zero(), engine::Quaternion::identity());
}

void SceneObjectExtension::SetPosition(engine::GameObject* go, float x, float y, float z) {
    TransformExtension::SetPosition(TransformOf(go, "SceneObjectExtension.SetPosition"), x, y, z);
}

void SceneObjectExtension::SetScale(engine::GameObject* go, float x, float y, float z) {
    TransformExtension::SetScale(TransformOf(go, "SceneObjectExtension.SetScale"), x, y, z);
}

void SceneObjectExtension::SetRotation(engine::GameObject* go, float x, float y, float z) {
    TransformExtension::SetRotation(TransformOf(go, "SceneObjectExtension.SetRotation"), x, y, z);
}

void SceneObjectExtension::SetMaterial(engine::GameObject* go, engine::Material* material) {
    TransformExtension::SetMaterial(TransformOf(go, "SceneObjectExtension.SetMaterial"), material);
}

int SceneObjectExtension::SetLayer(engine::GameObject* go, int layerName) {
    return TransformExtension::SetLayer(TransformOf(go, "SceneObjectExtension.SetLayer"), layerName, false);
}

// Drops the previous layer that the two-argument overload returns.
void SceneObjectExtension::SetLayer(engine::GameObject* go, int layerName, bool changeChildren) {
    TransformExtension::SetLayer(TransformOf(go, "SceneObjectExtension.SetLayer"), layerName, changeChildren);
}
