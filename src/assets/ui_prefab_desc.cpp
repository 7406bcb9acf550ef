/*
 * Builds a layout description from asset fields and finds element paths by name. FromFields
 * gathers the sprite and path entries, reading paths and bundle names through the DescFields
 * helpers, and passes them to the constructor. The path list stays as it was read; Init derives a
 * map from it once, and GetTransformPath calls Init itself, so callers need no set order.
 */
#include "assets/ui_prefab_desc.h"

#include "assets/desc_fields.h"

using namespace GameClient;

UIPrefabDesc::UIPrefabDesc(std::string name, engine::Prefab* uiPrefab, std::vector<std::string> atlasBundles,
                           std::vector<SpriteInfo> spriteInfos, std::vector<TransformPathInfo> transformPaths)
    : Object(std::move(name)),
      _atlasBundleList(std::move(atlasBundles)),
      _spriteInfoList(std::move(spriteInfos)),
      _transformPathList(std::move(transformPaths)),
      _uiPrefab(uiPrefab) {}

std::shared_ptr<UIPrefabDesc> UIPrefabDesc::FromFields(std::string name, const engine::Fields& f) {
    f.OnlyKeys({"prefab", "atlasBundles", "spriteInfos", "transformPaths"});
    std::vector<SpriteInfo> sprites;
    for (const engine::Fields& s : f.List("spriteInfos")) {
        s.OnlyKeys({"path", "atlasBundle", "sprite"});
        // All three members are strings, so the values must follow the member order of SpriteInfo:
        // path, bundle, sprite. A swapped pair would still compile.
        sprites.push_back(
            {DescFields::TransformPath(s, "path"), DescFields::BundleName(s, "atlasBundle"), s.String("sprite")});
    }
    std::vector<TransformPathInfo> paths;
    for (const engine::Fields& p : f.List("transformPaths")) {
        p.OnlyKeys({"name", "path"});
        paths.push_back({p.String("name"), DescFields::TransformPath(p, "path")});
    }
    return std::make_shared<UIPrefabDesc>(std::move(name), f.Reference<engine::Prefab>("prefab"),
                                          DescFields::BundleNames(f, "atlasBundles"), std::move(sprites),
                                          std::move(paths));
}

void UIPrefabDesc::Init() {
    if (_transformPathMap) return;
    // Marks the map as built even when the list is empty, so repeated calls return at once.
    _transformPathMap.emplace();
    for (const TransformPathInfo& p : _transformPathList)
        _transformPathMap->insert_or_assign(p._transformName, p._transformPath);
}

std::optional<std::string> UIPrefabDesc::GetTransformPath(const std::string& transformName) {
    Init();
    auto it = _transformPathMap->find(transformName);
    // No value means an unknown name; an empty string is a valid result, since it is the path of
    // the root.
    if (it == _transformPathMap->end()) return std::nullopt;
    return it->second;
}
