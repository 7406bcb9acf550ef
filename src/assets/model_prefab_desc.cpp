/*
 * Reads a model's parts from its fields into a Parts bundle, which the constructor moves into weak
 * handles and lists. Clip lookups go through a map built on first use, and materials are handed
 * out as copies.
 */
#include "assets/model_prefab_desc.h"

#include "assets/desc_fields.h"

using namespace GameClient;

namespace {
// Copying keeps a caller's changes off the template that other users of the asset share. An
// unresolved handle gives null.
engine::Material* CopyOf(const engine::Ref<engine::Material>& m) {
    const engine::Material* source = m.Get();
    return source ? engine::Object::New<engine::Material>(*source) : nullptr;
}
}  // namespace

ModelPrefabDesc::ModelPrefabDesc(std::string name, Parts parts)
    : Object(std::move(name)),
      _depBundleList(std::move(parts.depBundles)),
      _animationClipList(std::move(parts.animationClips)),
      _modelObj(parts.model),
      _mesh(parts.mesh),
      _material(parts.material),
      _uiMaterial(parts.uiMaterial),
      _meshObjPath(std::move(parts.meshObjPath)) {}

std::shared_ptr<ModelPrefabDesc> ModelPrefabDesc::FromFields(std::string name, const engine::Fields& f) {
    // Keys outside this list are refused, so a new field must be added here as well as read below.
    f.OnlyKeys({"model", "depBundles", "animationClips", "mesh", "material", "uiMaterial", "meshObjPath"});
    Parts p;
    p.depBundles = DescFields::BundleNames(f, "depBundles");
    p.animationClips = DescFields::RefList<engine::AnimationClip>(f, "animationClips");
    p.model = f.Reference<engine::Prefab>("model");
    p.mesh = f.Reference<engine::Mesh>("mesh");
    p.material = f.Reference<engine::Material>("material");
    p.uiMaterial = f.Reference<engine::Material>("uiMaterial");
    p.meshObjPath = DescFields::TransformPath(f, "meshObjPath");
    return std::make_shared<ModelPrefabDesc>(std::move(name), std::move(p));
}

// Clips unresolved at the first call are left out for good, as the map is not rebuilt.
void ModelPrefabDesc::CheckInit() {
    if (_animClipMap) return;
    _animClipMap.emplace();
    for (auto& c : _animationClipList)
        if (engine::AnimationClip* clip = c.Get()) _animClipMap->emplace(clip->name(), c);
}

engine::Material* ModelPrefabDesc::CreateMaterial() const { return CopyOf(_material); }
engine::Material* ModelPrefabDesc::CreateUIMaterial() const { return CopyOf(_uiMaterial); }

engine::AnimationClip* ModelPrefabDesc::GetAnimClip(const std::string& name) {
    CheckInit();
    auto it = _animClipMap->find(name);
    // The map holds handles, so a clip that is gone since still comes back as null.
    return it == _animClipMap->end() ? nullptr : it->second.Get();
}

// A result of 0 can also mean a clip of zero length; GetAnimClip tells the two apart.
float ModelPrefabDesc::GetAnimTime(const std::string& name) {
    engine::AnimationClip* clip = GetAnimClip(name);
    return clip ? clip->length() : 0.0f;
}
