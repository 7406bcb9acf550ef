/*
 * Builds the two clip lists from an asset's fields and answers name lookups through one shared
 * search, which is handed the list and its own map.
 */
#include "assets/audio_desc.h"

#include "assets/desc_fields.h"

std::shared_ptr<AudioDesc> AudioDesc::FromFields(std::string name, const engine::Fields& f) {
    using GameClient::DescFields::RefList;
    f.OnlyKeys({"music", "sounds"});
    return std::make_shared<AudioDesc>(std::move(name), RefList<engine::AudioClip>(f, "music"),
                                       RefList<engine::AudioClip>(f, "sounds"));
}

engine::AudioClip* AudioDesc::Find(const ClipList& list, std::optional<ClipMap>& map, const std::string& name) {
    // The map is filled once, so a clip that does not resolve at that moment stays out of it.
    // emplace keeps the first of equal names.
    if (!map) {
        map.emplace();
        for (auto& c : list)
            if (engine::AudioClip* clip = c.Get()) map->emplace(clip->name(), c);
    }
    auto it = map->find(name);
    return it == map->end() ? nullptr : it->second.Get();
}

engine::AudioClip* AudioDesc::GetMusic(const std::string& name) { return Find(_musicList, _musicDict, name); }
engine::AudioClip* AudioDesc::GetSound(const std::string& name) { return Find(_soundList, _soundDict, name); }
