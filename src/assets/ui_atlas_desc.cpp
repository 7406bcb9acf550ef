/*
 * Turns an asset's fields into an atlas and answers lookups by name. FromFields parses the three
 * lists and hands them to the constructor, and the code here does not change them afterwards.
 * Lookups of sprites, alpha pages and animation frames first call CheckInit, which derives the
 * maps from those lists, while GetTexture and GetMainTexture read the page list directly and so
 * can stay const.
 */
#include "assets/ui_atlas_desc.h"

#include "assets/desc_fields.h"

namespace {
constexpr std::string_view kAlpha = "_alpha";

bool EndsWith(const std::string& s, std::string_view tail) {
    // The size test must come first: for a name shorter than the tail the subtraction would wrap
    // around and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string WithoutAlpha(std::string s) {
    // Each pass searches from the start again, so "ui_alpha_2_alpha" becomes "ui_2", and a match
    // that an erase itself joins together is removed too.
    for (size_t at; (at = s.find(kAlpha)) != std::string::npos;) s.erase(at, kAlpha.size());
    return s;
}
}  // namespace

UIAtlasDesc::UIAtlasDesc(std::string name, SpriteList sprites, std::vector<engine::Ref<engine::Texture2D>> textures,
                         std::vector<UIAnimationInfo> animations)
    : Object(std::move(name)),
      _spriteList(std::move(sprites)),
      _textureList(std::move(textures)),
      _animationInfoList(std::move(animations)) {}

std::shared_ptr<UIAtlasDesc> UIAtlasDesc::FromFields(std::string name, const engine::Fields& f) {
    using GameClient::DescFields::RefList;
    f.OnlyKeys({"sprites", "textures", "animations"});
    std::vector<UIAnimationInfo> animations;
    for (const engine::Fields& a : f.List("animations")) {
        a.OnlyKeys({"name", "sprites"});
        animations.push_back({a.String("name"), RefList<engine::Sprite>(a, "sprites")});
    }
    return std::make_shared<UIAtlasDesc>(std::move(name), RefList<engine::Sprite>(f, "sprites"),
                                         RefList<engine::Texture2D>(f, "textures"), std::move(animations));
}

void UIAtlasDesc::CheckInit() {
    if (!_spriteMap) {
        // The map exists from here on even if nothing goes into it, so later calls skip the scan.
        // A reference that resolves only after this point therefore stays out of the map.
        _spriteMap.emplace();
        for (auto& s : _spriteList)
            if (engine::Sprite* sprite = s.Get()) _spriteMap->emplace(sprite->name(), s);
    }
    if (!_alphaTextureMap) {
        _alphaTextureMap.emplace();
        for (auto& t : _textureList) {
            engine::Texture2D* tex = t.Get();
            // "atlas_alpha" is stored under "atlas", the key GetAlphaTexture is asked for.
            // "a_alpha" and "a_alpha_alpha" both reduce to "a"; emplace keeps whichever is listed
            // first.
            if (tex && EndsWith(tex->name(), kAlpha)) _alphaTextureMap->emplace(WithoutAlpha(tex->name()), t);
        }
    }
    AnimationInfoListToSpritesDict();
}

void UIAtlasDesc::AnimationInfoListToSpritesDict() {
    // Without animations the map stays unset, which is why GetAnimationSprites tests it before
    // searching.
    if (_animationInfoList.empty() || _animationSpriteMap) return;
    _animationSpriteMap.emplace();
    // Assignment through the index overwrites an earlier entry, unlike the emplace used for the
    // other two maps.
    for (const UIAnimationInfo& a : _animationInfoList) (*_animationSpriteMap)[a._animName] = a._spriteList;
}

engine::Sprite* UIAtlasDesc::GetSprite(const std::string& name) {
    CheckInit();
    auto it = _spriteMap->find(name);
    return it == _spriteMap->end() ? nullptr : it->second.Get();
}

engine::Texture2D* UIAtlasDesc::GetAlphaTexture(const std::string& name) {
    CheckInit();
    auto it = _alphaTextureMap->find(name);
    return it == _alphaTextureMap->end() ? nullptr : it->second.Get();
}

const UIAtlasDesc::SpriteList* UIAtlasDesc::GetAnimationSprites(const std::string& name) {
    CheckInit();
    if (!_animationSpriteMap) return nullptr;
    auto it = _animationSpriteMap->find(name);
    // The pointer leads into the map, which is not altered once built, so it holds as long as the
    // atlas does.
    return it == _animationSpriteMap->end() ? nullptr : &it->second;
}

engine::Texture2D* UIAtlasDesc::GetTexture(const std::string& name) const {
    for (auto& t : _textureList)
        if (engine::Texture2D* tex = t.Get(); tex && tex->name() == name) return tex;
    return nullptr;
}

engine::Texture2D* UIAtlasDesc::GetMainTexture() const {
    // Null also when the first reference does not resolve; the search does not move on to a later
    // page.
    return _textureList.empty() ? nullptr : _textureList[0].Get();
}
