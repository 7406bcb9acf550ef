#include "core/game_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "build_settings.h"
#include "core/file_utils.h"
#include "core/json_converter.h"
#include "engine/application.h"
#include "render/assets.h"
#include "render/sprite.h"

namespace GameClient {

TextMap GameConfig::ClientConfigMap;
TextMap GameConfig::ServerConfigMap;
engine::Ref<engine::Font> GameConfig::DefaultFont;
engine::Ref<engine::Sprite> GameConfig::DefaultSprite;
engine::Ref<engine::RuntimeAnimatorController> GameConfig::DefaultAnimatorController;

namespace {
std::map<std::string, std::string>& Overrides() {
    static std::map<std::string, std::string> o;
    return o;
}

std::string_view Trim(std::string_view s) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;  // one sign at most
    }
    if (s.empty()) return std::nullopt;
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<bool> ParseTruth(const std::string& text) {
    std::string_view s = Trim(text);
    auto eq = [&](std::string_view w) {
        return s.size() == w.size() &&
               std::equal(s.begin(), s.end(), w.begin(), [](char a, char b) { return std::tolower(a) == b; });
    };
    if (eq("true")) return true;
    if (eq("false")) return false;
    return std::nullopt;
}

std::optional<int> ParseInt32(const std::string& text) { return ParseNumber<int>(text); }
std::optional<int64_t> ParseInt64(const std::string& text) { return ParseNumber<int64_t>(text); }
std::optional<uint64_t> ParseUInt64(const std::string& text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '-') return std::nullopt;
    return ParseNumber<uint64_t>(text);
}

void GameConfig::Init() {
    DefaultFont.Reset();
    DefaultSprite.Reset();
    DefaultAnimatorController.Reset();
    auto bytes = FileUtils::GetFileData(FileUtils::CombinePath(engine::Application::streamingAssetsPath(), "config.game"));
    if (!bytes) return;
    JsonConverter::ParseJson(bytes, ClientConfigMap);
}

std::string GameConfig::GetClientConfig(const std::string& key, const std::string& defaultValue) {
    return ClientConfigMap.Get(key).value_or(defaultValue);
}

int GameConfig::GetClientConfigInt(const std::string& key, int defaultValue) {
    auto v = ClientConfigMap.Get(key);
    if (!v) return defaultValue;
    return ParseInt32(*v).value_or(defaultValue);
}

bool GameConfig::GetClientConfigBool(const std::string& key, bool defaultValue) {
    auto v = ClientConfigMap.Get(key);
    if (!v) return defaultValue;
    return ParseTruth(*v).value_or(defaultValue);
}

void GameConfig::SetClientConfig(const std::string& key, const std::string& value) { ClientConfigMap.Set(key, value); }
void GameConfig::SetServerConfig(const std::string& key, const std::string& value) { ServerConfigMap.Set(key, value); }
void GameConfig::AddServerConfig(const std::string& key, const std::string& value) { ServerConfigMap.Add(key, value); }
std::optional<std::string> GameConfig::GetServerConfig(const std::string& key) { return ServerConfigMap.Get(key); }
void GameConfig::ClearServerConfig() { ServerConfigMap.Clear(); }

std::string GameConfig::GetRootUrl() {
    std::string mode = GetClientConfig("RootUrlMode", "");
    std::string key;
    const char* builtIn = nullptr;
    if (mode == "dev" || mode == "base") {
        key = "dev";
        builtIn = build_settings::kRootUrlDev;
    } else if (mode == "vantor_kr") {
        key = "vantor_kr";
        builtIn = build_settings::kRootUrlKr;
    } else if (mode == "vantor_tw") {
        key = "vantor_tw";
        builtIn = build_settings::kRootUrlTw;
    } else {
        return {};
    }
    auto it = Overrides().find(key);
    if (it == Overrides().end() && key == "dev") it = Overrides().find(mode);
    return it != Overrides().end() ? it->second : std::string(builtIn);
}

void GameConfig::SetRootUrlOverride(const std::string& mode, const std::string& url) {
    Overrides()[mode == "base" ? "dev" : mode] = url;
}

void GameConfig::ResetForTests() {
    ClientConfigMap.Clear();
    ServerConfigMap.Clear();
    Overrides().clear();
    DefaultFont.Reset();
    DefaultSprite.Reset();
    DefaultAnimatorController.Reset();
}

}  // namespace GameClient
