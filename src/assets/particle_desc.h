// An effect: its scene-object template, the bundles it needs, whether it loops, how long one
// run lasts, and whether it is shown in the UI.
//
// Fields of the asset kind "ParticleDesc":
//
//   {"prefab": {"asset": "fx_hit"}, "depBundles": ["fx/fx_tex.ab"], "loop": false,
//    "lifeTime": 1.5, "uiEffect": false}
//
// Every key may be left out; bundle names must be safe relative paths and the life time must
// not be negative.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/bundles/prefab.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

class ParticleDesc final : public engine::Object {
public:
    ParticleDesc(std::string name, engine::Prefab* prefab, std::vector<std::string> depBundles, bool isLoop,
                 float lifeTime, bool isUIEffect);
    const char* TypeName() const override { return "ParticleDesc"; }
    static std::shared_ptr<ParticleDesc> FromFields(std::string name, const engine::Fields& fields);

    bool IsLoop() const { return _isLoop; }
    float GetLifeTime() const { return _lifeTime; }
    bool IsUIEffect() const { return _isUIEffect; }
    void SetUIEffect(bool value) { _isUIEffect = value; }
    engine::Prefab* prefab() const { return _prefab.Get(); }
    const std::vector<std::string>& GetDependentBundleList() const { return _depBundleList; }
    // A new instance of the effect, placed below `root` when one is given; its root transform,
    // or none without a template. Defined with the other creation operations by the UI layer
    // (ui/desc_create.cpp).
    engine::Transform* CreateParticleObj(engine::Transform* root = nullptr);

private:
    std::vector<std::string> _depBundleList;
    engine::Ref<engine::Prefab> _prefab;
    bool _isLoop;
    float _lifeTime;
    bool _isUIEffect;
};
