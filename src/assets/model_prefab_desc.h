// A model: its scene-object template, the bundles it needs, animation clips that replace the
// same-named clips of the default animation controller, and the mesh and materials of an avatar
// change and of its showing in the UI.
//
// Fields of the asset kind "ModelPrefabDesc":
//
//   {"model":          {"asset": "hero"},
//    "depBundles":     ["model/hero_tex.ab", ...],
//    "animationClips": [{"asset": "idle"}, {"asset": "run"}, ...],
//    "mesh":           {"asset": "hero_body"},
//    "material":       {"asset": "hero_mat"},
//    "uiMaterial":     {"asset": "hero_ui_mat"},
//    "meshObjPath":    "Body/Mesh"}
//
// Every key may be left out. Bundle names and the mesh object's path (below the model's root;
// empty for the root) must be safe relative paths, else the asset fails. Clip names are unique;
// where one repeats, the first clip wins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/bundles/prefab.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/render/assets.h"
#include "platform/render/shader.h"

class ModelPrefabDesc final : public engine::Object {
public:
    struct Parts {
        std::vector<std::string> depBundles;
        std::vector<engine::Ref<engine::AnimationClip>> animationClips;
        engine::Prefab* model = nullptr;
        engine::Mesh* mesh = nullptr;
        engine::Material* material = nullptr;
        engine::Material* uiMaterial = nullptr;
        std::string meshObjPath;
    };

    ModelPrefabDesc(std::string name, Parts parts);
    const char* TypeName() const override { return "ModelPrefabDesc"; }
    static std::shared_ptr<ModelPrefabDesc> FromFields(std::string name, const engine::Fields& fields);

    // Builds the clip map once: each clip by its name.
    void CheckInit();
    // A new copy of the avatar material, or of the UI material; none without one.
    engine::Material* CreateMaterial() const;
    engine::Material* CreateUIMaterial() const;
    engine::Prefab* GetModelObj() const { return _modelObj.Get(); }
    const std::string& GetMeshObjPath() const { return _meshObjPath; }
    engine::AnimationClip* GetAnimClip(const std::string& name);
    // The clip's length in seconds; 0 when the model has no such clip.
    float GetAnimTime(const std::string& name);
    const std::vector<std::string>& GetDependentBundleList() const { return _depBundleList; }

    // Made by the UI layer (ui/desc_create.cpp), which owns the material controller they attach.
    // A new instance of the model: with clips and an animator, an override of the default
    // animator controller whose same-named clips are replaced; a MaterialController on the mesh
    // object; placed below `root` when one is given. Its root transform, or none without a model.
    engine::Transform* CreateModelObj(engine::Transform* root = nullptr);
    // Gives the mesh object's skinned renderer this model's mesh and a copy of its material as
    // the main material; nothing without a skinned renderer there.
    void ChangeAvatar(engine::Transform* root, engine::Transform* meshTransform);

    const std::vector<engine::Ref<engine::AnimationClip>>& animationClipList() const { return _animationClipList; }
    engine::Mesh* mesh() const { return _mesh.Get(); }
    engine::Material* material() const { return _material.Get(); }
    engine::Material* uiMaterial() const { return _uiMaterial.Get(); }

private:
    std::vector<std::string> _depBundleList;
    std::vector<engine::Ref<engine::AnimationClip>> _animationClipList;
    engine::Ref<engine::Prefab> _modelObj;
    engine::Ref<engine::Mesh> _mesh;
    engine::Ref<engine::Material> _material;
    engine::Ref<engine::Material> _uiMaterial;
    std::string _meshObjPath;
    std::optional<std::unordered_map<std::string, engine::Ref<engine::AnimationClip>>> _animClipMap;
};
