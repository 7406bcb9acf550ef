// Fuzz target of "config.game", the packaged client configuration. Each input is the file: it is
// loaded from the streaming folder as the delegate loads it at start-up, every setting the shell
// reads is read through its typed getter, every loaded pair is read as a number and as a truth,
// and the configuration is written back as JSON and read again, which must give the same pairs.
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/json_converter.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "number_oracle.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace shellfuzz::config_game {

namespace {

using GameClient::GameConfig;
using GameClient::TextMap;

const char* const kTexts[] = {"AppDate", "AppVersion", "DitchID", "RootUrlMode", "ScriptPublicKey", "ScriptRawPath"};
const char* const kTruths[] = {"CustomResMode", "LogEnable", "ResRawMode",
                               "ScriptRawMode", "ShowFPS",   "UpdateResEnable"};
const char* const kNumbers[] = {"DownloadPriority", "FPS", "LogLevel", "LogMode"};

// The truth rule: "true" or "false" in any letter case, white space around.
std::optional<bool> StrictTruth(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

void ReadSettings() {
    for (const char* key : kTexts) (void)GameConfig::GetClientConfig(key, "");
    for (const char* key : kTruths) (void)GameConfig::GetClientConfigBool(key, false);
    for (const char* key : kNumbers) (void)GameConfig::GetClientConfigInt(key, 0);
    const std::string root = GameConfig::GetRootUrl();
    const std::string mode = GameConfig::GetClientConfig("RootUrlMode", "");
    Check(root.empty() || mode == "dev" || mode == "base" || mode == "vantor_kr" || mode == "vantor_tw",
          "the mode \"" + mode + "\" gives a server-list address");

    for (const auto& [key, value] : GameConfig::ClientConfigMap()) {
        const int number = GameConfig::GetClientConfigInt(key, -7);
        const std::optional<int> want = StrictDecimal<int>(value);
        Check(number == want.value_or(-7), "\"" + value + "\" read as the number " + std::to_string(number));
        CheckNumber("ParseInt32", value, GameClient::ParseInt32(value), want);
        const std::optional<bool> truth = StrictTruth(value);
        Check(GameConfig::GetClientConfigBool(key, false) == truth.value_or(false) &&
                  GameConfig::GetClientConfigBool(key, true) == truth.value_or(true),
              "\"" + value + "\" read as a wrong truth");
    }
}

// Written back, the configuration reads as the same pairs in the same order.
void CheckRoundTrip() {
    const std::string json = GameClient::JsonConverter::ToJsonString(GameConfig::ClientConfigMap());
    TextMap again;
    Check(GameClient::JsonConverter::ParseJson(json, again), "the written configuration does not read: " + json);
    const std::vector<TextMap::Pair> want(GameConfig::ClientConfigMap().begin(), GameConfig::ClientConfigMap().end());
    const std::vector<TextMap::Pair> got(again.begin(), again.end());
    Check(got == want, "the written configuration reads as other pairs: " + json);
}

}  // namespace

void SetUp() {
    engine::Debug::SetLogEnabled(false);
    UseScratchFolderAsEngineFolders();
}

void Run(const uint8_t* data, size_t size) {
    WriteFile(engine::Application::streamingAssetsPath() + "/config.game", AsText(data, size));
    // Each input starts from an empty configuration, as a fresh launch does.
    GameConfig::ClientConfigMap().Clear();
    GameConfig::ServerConfigMap().Clear();
    GameConfig::Init();
    ReadSettings();
    CheckRoundTrip();
}

}  // namespace shellfuzz::config_game
