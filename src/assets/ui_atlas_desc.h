// A UI atlas: its sprites, its texture pages (the first is the main page; an alpha page is named
// after its page with "_alpha" added) and its named sprite animations. The lookup maps are built
// at first use and kept while the atlas stays loaded. Every bundle of an atlas holds one, as the
// asset "ui_atlas_desc".
//
// Fields of the asset kind "UIAtlasDesc" (references as in platform/bundles/fields.h):
//
//   {"sprites":    [{"asset": "icon_ok"}, ...],
//    "textures":   [{"asset": "atlas"}, {"asset": "atlas_alpha"}, ...],
//    "animations": [{"name": "run", "sprites": [{"asset": "run_0"}, {"asset": "run_1"}]}, ...]}
//
// Every key may be left out. A reference that does not resolve stays in its list as none and is
// left out of the maps. Names are unique within their list; where one repeats, the first sprite
// and the first alpha page of a name win, and the last animation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

// One named sprite animation: its frames in order.
struct UIAnimationInfo {
    std::string _animName;
    std::vector<engine::Ref<engine::Sprite>> _spriteList;
};

class UIAtlasDesc final : public engine::Object {
public:
    using SpriteList = std::vector<engine::Ref<engine::Sprite>>;

    UIAtlasDesc(std::string name, SpriteList sprites, std::vector<engine::Ref<engine::Texture2D>> textures,
                std::vector<UIAnimationInfo> animations);
    const char* TypeName() const override { return "UIAtlasDesc"; }
    // Reads the asset's fields (above); bad data raises engine::AssetDataError.
    static std::shared_ptr<UIAtlasDesc> FromFields(std::string name, const engine::Fields& fields);

    // Builds the maps that are missing: sprites by name, alpha pages by their page's name (every
    // "_alpha" removed from the alpha page's name), then the animations.
    void CheckInit();
    // Builds the animation map, unless there are no animations or it exists already.
    void AnimationInfoListToSpritesDict();

    engine::Sprite* GetSprite(const std::string& name);
    // The alpha page of the page of that name.
    engine::Texture2D* GetAlphaTexture(const std::string& name);
    // The frames of the animation; none when there is no such animation (or none at all).
    const SpriteList* GetAnimationSprites(const std::string& name);
    // The first page of exactly that name.
    engine::Texture2D* GetTexture(const std::string& name) const;
    engine::Texture2D* GetMainTexture() const;

    const SpriteList& spriteList() const { return _spriteList; }
    const std::vector<engine::Ref<engine::Texture2D>>& textureList() const { return _textureList; }
    const std::vector<UIAnimationInfo>& animationInfoList() const { return _animationInfoList; }

private:
    SpriteList _spriteList;
    std::vector<engine::Ref<engine::Texture2D>> _textureList;
    std::vector<UIAnimationInfo> _animationInfoList;
    std::optional<std::unordered_map<std::string, engine::Ref<engine::Sprite>>> _spriteMap;
    std::optional<std::unordered_map<std::string, SpriteList>> _animationSpriteMap;
    std::optional<std::unordered_map<std::string, engine::Ref<engine::Texture2D>>> _alphaTextureMap;
};
