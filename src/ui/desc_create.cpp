// The creation operations of the layout, model and effect descriptors: templates turned into
// live scene objects. They belong to the descriptor classes, and are defined here because they
// call the scene-object operations and attach the material controller of this layer.
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/ui_prefab_desc.h"
#include "core/game_config.h"
#include "platform/engine/log.h"
#include "platform/render/animator.h"
#include "platform/render/renderer.h"
#include "ui/material_controller.h"
#include "ui/transform_extension.h"

namespace {

// The override controller made for one model goes with that model, so that making and dropping
// models all session long does not pile controllers up in the registry.
class OverrideControllerOwner final : public engine::Component {
public:
    const char* TypeName() const override { return "OverrideControllerOwner"; }
    engine::Ref<engine::AnimatorOverrideController> controller;

protected:
    void OnObjectDestroyed() override {
        engine::Object::Destroy(controller.Get());
        Component::OnObjectDestroyed();
    }
};

// The object at a path below the root; the empty path is the root itself.
engine::Transform* Below(engine::Transform* root, const std::string& path) {
    return path.empty() ? root : root->Find(path);
}

}  // namespace

engine::Transform* UIPrefabDesc::CreateUIObj(engine::Transform* root) {
    engine::Prefab* prefab = _uiPrefab.Get();
    if (!prefab) return nullptr;
    Init();
    engine::GameObject* go = engine::Instantiate(prefab, root);
    if (!go) return nullptr;
    engine::Transform* made = go->transform();
    for (const SpriteInfo& s : _spriteInfoList) {
        if (engine::Transform* element = Below(made, s._transformPath))
            TransformExtension::SetSprite(element, s._atlasBundleName, s._spriteName);
    }
    return made;
}

engine::Transform* ModelPrefabDesc::CreateModelObj(engine::Transform* root) {
    engine::Prefab* prefab = _modelObj.Get();
    if (!prefab) return nullptr;
    engine::GameObject* go = engine::Instantiate(prefab, root);
    if (!go) return nullptr;
    auto* animator = go->GetComponent<engine::Animator>();
    if (animator && !_animationClipList.empty()) {
        engine::RuntimeAnimatorController* base = GameClient::GameConfig::DefaultAnimatorController().Get();
        if (!base) {
            engine::Debug::LogWarning("[ModelPrefabDesc.CreateModelObj]: no default animator controller is set; " +
                                      name() + " keeps its own clips");
        } else {
            auto* over = engine::Object::New<engine::AnimatorOverrideController>(base);
            for (const auto& clip : _animationClipList)
                if (engine::AnimationClip* c = clip.Get()) over->SetClip(c->name(), c);
            animator->SetRuntimeAnimatorController(over);
            go->AddComponent<OverrideControllerOwner>()->controller = over;
        }
    }
    if (engine::Transform* mesh = Below(go->transform(), _meshObjPath))
        mesh->gameObject()->AddComponent<MaterialController>();
    return go->transform();
}

void ModelPrefabDesc::ChangeAvatar(engine::Transform*, engine::Transform* meshTransform) {
    if (!engine::Object::IsAlive(meshTransform)) return;
    auto* renderer = meshTransform->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    if (!renderer) return;
    if (engine::Mesh* mesh = _mesh.Get()) renderer->SetSharedMesh(mesh);
    if (engine::Material* material = CreateMaterial()) TransformExtension::SetMainMaterial(meshTransform, material);
}

engine::Transform* ParticleDesc::CreateParticleObj(engine::Transform* root) {
    engine::Prefab* prefab = _prefab.Get();
    if (!prefab) return nullptr;
    engine::GameObject* go = engine::Instantiate(prefab, root);
    return go ? go->transform() : nullptr;
}
