// The emoji atlas of every rich-text test. The frame table is built once per process from the
// first atlas an EmojiText reads, so every test uses this same content:
//   ids 1 to 7 have a first frame; id 1 has frames 1 to 3, id 7 frames 1 and 2; id 8 has none.
//   id 1 is 32 x 32, id 2 is 40 wide and 20 high, the rest 32 x 32.
// The frame table is therefore {1: 4, 2..6: 2, 7: 3, 8: 1}.
#pragma once

#include <string>
#include <vector>

#include "assets/ui_atlas_desc.h"
#include "ui_text_fixture.h"

struct EmojiSprite {
    const char* name;
    engine::Rect rect;
};

inline const std::vector<EmojiSprite>& EmojiSprites() {
    static const std::vector<EmojiSprite> sprites = {
        {"@a0001_001", {0, 0, 32, 32}},   {"@a0001_002", {32, 0, 32, 32}},  {"@a0001_003", {64, 0, 32, 32}},
        {"@a0002_001", {0, 32, 40, 20}},  {"@a0003_001", {0, 64, 32, 32}},  {"@a0004_001", {32, 64, 32, 32}},
        {"@a0005_001", {64, 64, 32, 32}}, {"@a0006_001", {96, 64, 32, 32}}, {"@a0007_001", {96, 0, 32, 32}},
        {"@a0007_002", {128, 0, 32, 32}},
    };
    return sprites;
}

// The atlas made in place, as a layout would hand it over; `without` names a sprite left out.
inline UIAtlasDesc* MakeEmojiAtlas(const std::string& without = {}) {
    auto* page = engine::Object::New<engine::Texture2D>("emoji", 256, 256);
    auto* alpha = engine::Object::New<engine::Texture2D>("emoji_alpha", 256, 256);
    UIAtlasDesc::SpriteList sprites;
    for (const EmojiSprite& s : EmojiSprites())
        if (s.name != without)
            sprites.push_back(engine::Object::New<engine::Sprite>(s.name, page, s.rect, engine::Vector2{0.5f, 0.5f}));
    return engine::Object::New<UIAtlasDesc>("ui_atlas_desc", std::move(sprites),
                                            std::vector<engine::Ref<engine::Texture2D>>{page, alpha},
                                            std::vector<UIAnimationInfo>{});
}

// The same atlas as the assets of a bundle.
inline std::vector<AssetSpec> EmojiAtlasBundle() {
    std::vector<AssetSpec> assets = {{"emoji", "Texture2D", R"({"width":256,"height":256})"},
                                     {"emoji_alpha", "Texture2D", R"({"width":256,"height":256})"}};
    std::string list;
    for (const EmojiSprite& s : EmojiSprites()) {
        const engine::Rect& r = s.rect;
        assets.push_back({s.name, "Sprite",
                          R"({"texture":{"asset":"emoji"},"rect":[)" + std::to_string(r.x) + "," + std::to_string(r.y) +
                              "," + std::to_string(r.width) + "," + std::to_string(r.height) + "]}"});
        list += std::string(list.empty() ? "" : ",") + R"({"asset":")" + s.name + R"("})";
    }
    assets.push_back({"ui_atlas_desc", "UIAtlasDesc",
                      R"({"sprites":[)" + list + R"(],"textures":[{"asset":"emoji"},{"asset":"emoji_alpha"}]})"});
    return assets;
}
