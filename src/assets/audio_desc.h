// A set of audio clips in two lists, music and sounds, each looked up by clip name.
//
// Fields of the asset kind "AudioDesc":
//
//   {"music": [{"asset": "bgm_login"}, ...], "sounds": [{"asset": "click"}, ...]}
//
// Clip names are unique within a list; where one repeats, the first clip wins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"
#include "platform/render/assets.h"

class AudioDesc final : public engine::Object {
public:
    using ClipList = std::vector<engine::Ref<engine::AudioClip>>;

    AudioDesc(std::string name, ClipList music, ClipList sounds)
        : Object(std::move(name)), _musicList(std::move(music)), _soundList(std::move(sounds)) {}
    const char* TypeName() const override { return "AudioDesc"; }
    static std::shared_ptr<AudioDesc> FromFields(std::string name, const engine::Fields& fields);

    // Each builds the map of its list at its first call.
    engine::AudioClip* GetMusic(const std::string& name);
    engine::AudioClip* GetSound(const std::string& name);
    const ClipList& musicList() const { return _musicList; }
    const ClipList& soundList() const { return _soundList; }

private:
    using ClipMap = std::unordered_map<std::string, engine::Ref<engine::AudioClip>>;
    static engine::AudioClip* Find(const ClipList& list, std::optional<ClipMap>& map, const std::string& name);

    ClipList _musicList;
    ClipList _soundList;
    std::optional<ClipMap> _musicDict;
    std::optional<ClipMap> _soundDict;
};
