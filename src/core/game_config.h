// The client configuration, read once from the packaged "config.game", and the server
// configuration, filled from the server-list reply. Values are text; the typed getters take
// the caller's default for a missing key or a text that does not parse. The configuration is
// one instance of the current instance set (platform/engine/instance_set.h): a fresh set starts empty.
#pragma once

#include <optional>
#include <string>

#include "core/text_map.h"
#include "platform/engine/object.h"

namespace engine {
class Font;
class Sprite;
class RuntimeAnimatorController;
}  // namespace engine

namespace GameClient {

class GameConfig {
public:
    static TextMap& ClientConfigMap();
    static TextMap& ServerConfigMap();

    // Loads "config.game" from the engine's streaming folder into the client map (added to
    // what is there; a repeated key keeps its first value) and clears the three defaults.
    static void Init();

    static std::string GetClientConfig(const std::string& key, const std::string& defaultValue);
    static int GetClientConfigInt(const std::string& key, int defaultValue);
    static bool GetClientConfigBool(const std::string& key, bool defaultValue);
    static void SetClientConfig(const std::string& key, const std::string& value);

    static void SetServerConfig(const std::string& key, const std::string& value);
    // A key already present raises a duplicate-key error.
    static void AddServerConfig(const std::string& key, const std::string& value);
    static std::optional<std::string> GetServerConfig(const std::string& key);
    static void ClearServerConfig();

    // The server-list address of the "RootUrlMode" setting: "dev" and "base" the development
    // server, "vantor_kr" and "vantor_tw" the regions (exact, case included); else empty.
    static std::string GetRootUrl();
    // Replaces the built-in address of a mode ("base" is "dev") for this configuration: the
    // composition root does this with the addresses of its options. Any other mode raises
    // std::invalid_argument.
    static void SetRootUrlOverride(const std::string& mode, const std::string& url);

    static engine::Ref<engine::Font>& DefaultFont();
    static engine::Ref<engine::Sprite>& DefaultSprite();
    static engine::Ref<engine::RuntimeAnimatorController>& DefaultAnimatorController();
};

// Shared parsing of stored texts: booleans "true"/"false" in any letter case; integers as
// decimal signed 32-bit with an optional sign and white space around.
std::optional<bool> ParseTruth(const std::string& text);
std::optional<int> ParseInt32(const std::string& text);
std::optional<int64_t> ParseInt64(const std::string& text);
std::optional<uint64_t> ParseUInt64(const std::string& text);

}  // namespace GameClient
