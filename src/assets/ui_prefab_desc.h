// A UI layout: the layout's scene-object template, the bundles of the atlases it uses (its
// dependency list, which scripts load before they use the layout), the sprite to set on each
// element after creation, and named elements by path.
//
// Fields of the asset kind "UIPrefabDesc":
//
//   {"prefab":         {"asset": "ui_init_view"},
//    "atlasBundles":   ["ui/atlas_common.ab", ...],
//    "spriteInfos":    [{"path": "Panel/Icon", "atlasBundle": "ui/atlas_common.ab", "sprite": "icon_ok"}, ...],
//    "transformPaths": [{"name": "LoadingTxt", "path": "Panel/LoadingTxt"}, ...]}
//
// Every key may be left out. Bundle names and element paths (names below the layout's root
// joined by '/'; empty for the root itself) must be safe relative paths, else the asset fails.
// Element names are unique; where one repeats, the later path replaces the earlier.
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

class UIPrefabDesc final : public engine::Object {
public:
    struct SpriteInfo {
        std::string _transformPath;
        std::string _atlasBundleName;
        std::string _spriteName;
    };
    struct TransformPathInfo {
        std::string _transformName;
        std::string _transformPath;
    };

    UIPrefabDesc(std::string name, engine::Prefab* uiPrefab, std::vector<std::string> atlasBundles,
                 std::vector<SpriteInfo> spriteInfos, std::vector<TransformPathInfo> transformPaths);
    const char* TypeName() const override { return "UIPrefabDesc"; }
    static std::shared_ptr<UIPrefabDesc> FromFields(std::string name, const engine::Fields& fields);

    // Builds the element map once.
    void Init();
    // The path of the named element; builds the map first when Init has not run.
    std::optional<std::string> GetTransformPath(const std::string& transformName);
    // The atlas bundles the layout needs.
    const std::vector<std::string>& GetDependBundleList() const { return _atlasBundleList; }

    // A new instance of the layout, every listed element given its sprite (an element missing
    // from the layout is passed over), placed below `root` when one is given; its root
    // transform, or none without a layout. Defined by the UI layer (ui/desc_create.cpp), which
    // owns the sprite operation it calls.
    engine::Transform* CreateUIObj(engine::Transform* root = nullptr);

    engine::Prefab* uiPrefab() const { return _uiPrefab.Get(); }
    const std::vector<SpriteInfo>& spriteInfoList() const { return _spriteInfoList; }
    const std::vector<TransformPathInfo>& transformPathList() const { return _transformPathList; }

private:
    std::vector<std::string> _atlasBundleList;
    std::vector<SpriteInfo> _spriteInfoList;
    std::vector<TransformPathInfo> _transformPathList;
    engine::Ref<engine::Prefab> _uiPrefab;
    std::optional<std::unordered_map<std::string, std::string>> _transformPathMap;
};
