/*
 * Reads an effect's template, bundle names and playback settings from its fields and stores them,
 * holding the template by a handle. Absent settings become no loop, zero life time and no UI
 * effect.
 */
#include "assets/particle_desc.h"

#include "assets/desc_fields.h"

using namespace GameClient;

ParticleDesc::ParticleDesc(std::string name, engine::Prefab* prefab, std::vector<std::string> depBundles, bool isLoop,
                           float lifeTime, bool isUIEffect)
    : Object(std::move(name)),
      _depBundleList(std::move(depBundles)),
      _prefab(prefab),
      _isLoop(isLoop),
      _lifeTime(lifeTime),
      _isUIEffect(isUIEffect) {}

std::shared_ptr<ParticleDesc> ParticleDesc::FromFields(std::string name, const engine::Fields& f) {
    f.OnlyKeys({"prefab", "depBundles", "loop", "lifeTime", "uiEffect"});
    float lifeTime = f.Float("lifeTime", 0);
    // Zero, the default, passes; -0.5 fails the asset before the descriptor is made.
    if (lifeTime < 0) f.Fail("lifeTime", "must not be negative");
    return std::make_shared<ParticleDesc>(std::move(name), f.Reference<engine::Prefab>("prefab"),
                                          DescFields::BundleNames(f, "depBundles"), f.Bool("loop", false), lifeTime,
                                          f.Bool("uiEffect", false));
}
