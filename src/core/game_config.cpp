#include "core/game_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <stdexcept>

#include "build_settings.h"
#include "core/file_utils.h"
#include "core/json_converter.h"
#include "platform/engine/application.h"
#include "platform/engine/instance_set.h"
#include "platform/render/assets.h"
#include "platform/render/sprite.h"

namespace GameClient {

namespace {
struct Configuration {
    TextMap client;
    TextMap server;
    std::map<std::string, std::string> rootUrls;  // by the region a mode names
    engine::Ref<engine::Font> defaultFont;
    engine::Ref<engine::Sprite> defaultSprite;
    engine::Ref<engine::RuntimeAnimatorController> defaultAnimatorController;
};
Configuration& C() { return engine::InstanceSet::Get<Configuration>(); }

// The modes of "RootUrlMode" and the server each one names.
struct RootUrlMode {
    const char* mode;
    const char* region;
    const char* builtIn;
};
constexpr RootUrlMode kRootUrlModes[] = {
    {"dev", "dev", build_settings::kRootUrlDev},
    {"base", "dev", build_settings::kRootUrlDev},
    {"vantor_kr", "vantor_kr", build_settings::kRootUrlKr},
    {"vantor_tw", "vantor_tw", build_settings::kRootUrlTw},
};
const RootUrlMode* FindRootUrlMode(const std::string& mode) {
    for (const RootUrlMode& m : kRootUrlModes)
        if (mode == m.mode) return &m;
    return nullptr;
}

std::string_view Trim(std::string_view s) {
    // The character is taken as unsigned because std::isspace is undefined for negative values,
    // which the bytes of UTF-8 text can be.
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    std::string_view s = Trim(text);
    // One optional sign: from_chars takes a '-' itself, so a '+' is taken off only before a digit.
    if (s.size() > 1 && s.front() == '+' && std::isdigit(static_cast<unsigned char>(s[1]))) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<bool> ParseTruth(const std::string& text) {
    std::string_view s = Trim(text);
    // Only the stored text is lowered, so the word passed in must be lower case. The sizes are
    // compared first so that std::equal does not read past the word.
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

TextMap& GameConfig::ClientConfigMap() { return C().client; }
TextMap& GameConfig::ServerConfigMap() { return C().server; }
engine::Ref<engine::Font>& GameConfig::DefaultFont() { return C().defaultFont; }
engine::Ref<engine::Sprite>& GameConfig::DefaultSprite() { return C().defaultSprite; }
engine::Ref<engine::RuntimeAnimatorController>& GameConfig::DefaultAnimatorController() {
    return C().defaultAnimatorController;
}

void GameConfig::Init() {
    DefaultFont().Reset();
    DefaultSprite().Reset();
    DefaultAnimatorController().Reset();
    auto bytes =
        FileUtils::GetFileData(FileUtils::CombinePath(engine::Application::streamingAssetsPath(), "config.game"));
    if (!bytes) return;
    JsonConverter::ParseJson(bytes, ClientConfigMap());
}

std::string GameConfig::GetClientConfig(const std::string& key, const std::string& defaultValue) {
    return ClientConfigMap().Get(key).value_or(defaultValue);
}

int GameConfig::GetClientConfigInt(const std::string& key, int defaultValue) {
    auto v = ClientConfigMap().Get(key);
    if (!v) return defaultValue;
    return ParseInt32(*v).value_or(defaultValue);
}

bool GameConfig::GetClientConfigBool(const std::string& key, bool defaultValue) {
    auto v = ClientConfigMap().Get(key);
    if (!v) return defaultValue;
    return ParseTruth(*v).value_or(defaultValue);
}

void GameConfig::SetClientConfig(const std::string& key, const std::string& value) {
    ClientConfigMap().Set(key, value);
}
void GameConfig::SetServerConfig(const std::string& key, const std::string& value) {
    ServerConfigMap().Set(key, value);
}
void GameConfig::AddServerConfig(const std::string& key, const std::string& value) {
    ServerConfigMap().Add(key, value);
}
std::optional<std::string> GameConfig::GetServerConfig(const std::string& key) { return ServerConfigMap().Get(key); }
void GameConfig::ClearServerConfig() { ServerConfigMap().Clear(); }

std::string GameConfig::GetRootUrl() {
    const RootUrlMode* m = FindRootUrlMode(GetClientConfig("RootUrlMode", ""));
    if (!m) return {};
    auto it = C().rootUrls.find(m->region);
    return it != C().rootUrls.end() ? it->second : std::string(m->builtIn);
}

void GameConfig::SetRootUrlOverride(const std::string& mode, const std::string& url) {
    const RootUrlMode* m = FindRootUrlMode(mode);
    if (!m) throw std::invalid_argument("unknown root-address mode " + mode + " (dev, base, vantor_kr, vantor_tw)");
    C().rootUrls[m->region] = url;
}

}  // namespace GameClient
