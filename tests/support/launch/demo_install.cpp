#include "launch/demo_install.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "archive_packer/archive_packer.h"
#include "build_settings.h"
#include "core/file_utils.h"
#include "core/game_tool.h"
#include "filelist_maker/file_list_maker.h"
#include "platform/bundles/bundle_source.h"
#include "platform/bundles/bundle_writer.h"

namespace fs = std::filesystem;

namespace launchtest {

namespace {

const fs::path kDemo = DEMO_SOURCE_DIR;
// The bundles the application packages, and those that version 2 adds.
const char* const kPackagedBundles[] = {"shader.ab", "default.ab", "ui/ui_initial.ab", "game/hero.ab"};
const char* const kAddedBundles[] = {"game/map.ab", "game/extra.ab"};

std::string ReadText(const fs::path& path) {
    std::optional<std::string> text = GameClient::FileUtils::GetStringFromFile(path.string());
    if (!text) throw std::runtime_error("cannot read " + path.string());
    return std::move(*text);
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    engine::BundleStatus s = engine::WriteFileAtomically(path.string(), bytes);
    if (!s.ok()) throw std::runtime_error("cannot write " + path.string() + ": " + s.message);
}

void PackBundle(const fs::path& sourceRoot, const std::string& name, const fs::path& outputRoot) {
    std::vector<uint8_t> bytes;
    engine::BundleStatus s = engine::PackBundleFolder(sourceRoot.string(), name, bytes);
    if (!s.ok()) throw std::runtime_error("cannot pack " + name + ": " + s.message);
    WriteBytes(outputRoot / name, bytes);
}

void MakeList(const fs::path& folder, const fs::path& manifest, const fs::path& out) {
    auto bundles = tools::ParseManifest(ReadText(manifest));
    WriteBytes(out, tools::MakeFileList(folder.string(), bundles));
}

}  // namespace

std::string FileCrc(const fs::path& file) {
    std::string bytes = ReadText(file);
    return std::to_string(GameClient::GameTool::GetCRC32(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0xFFFFFFFF));
}

DemoInstall::DemoInstall(fs::path root)
    : _root(std::move(root)), _scriptKey(MakeScriptKey()), _signingKey(MakeSigningKey()) {
    for (const char* folder : {"streaming/android", "persistent", "data", "resources", "server/res/android"})
        fs::create_directories(_root / folder);
    for (const char* name : kPackagedBundles) PackBundle(kDemo / "bundles", name, packaged());
    WriteBytes(packaged() / "data.ab", ScriptBundle(kDemo / "scripts", _scriptKey));

    // Version 2 is version 1 with the bundles of demo/versions/v2 packed over it.
    fs::copy(packaged(), server(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path changes = kDemo / "versions/v2/bundles";
    auto packV2 = [&](const std::string& name) {
        fs::path folder = changes / name.substr(0, name.rfind('.'));
        PackBundle(fs::is_directory(folder) ? changes : kDemo / "bundles", name, server());
    };
    for (const char* name : kPackagedBundles) packV2(name);
    for (const char* name : kAddedBundles) packV2(name);
    MakeFileLists();
    WriteConfig();
}

fs::path DemoInstall::CopyDemoScripts(const std::string& name) const {
    fs::path folder = _root / "scripts" / name;
    fs::create_directories(folder);
    fs::copy(kDemo / "scripts", folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return folder;
}

std::vector<uint8_t> DemoInstall::ScriptBundle(const fs::path& folder, const ScriptKey& key) const {
    auto seed = static_cast<uint32_t>(build_settings::kScriptDecryptSeed);
    return tools::PackScriptArchive(folder.string(), seed, key.privatePem).bundle;
}

void DemoInstall::SetPackagedScripts(const fs::path& folder) {
    std::vector<uint8_t> bundle = ScriptBundle(folder, _scriptKey);
    WriteBytes(packaged() / "data.ab", bundle);
    WriteBytes(server() / "data.ab", bundle);
    MakeFileLists();
}

void DemoInstall::SetServerScripts(const fs::path& folder, const ScriptKey& key) {
    WriteBytes(server() / "data.ab", ScriptBundle(folder, key));
    MakeFileLists();
}

void DemoInstall::MakeFileLists() const {
    MakeList(packaged(), kDemo / "versions/packaged.list", packaged() / "filelist.db");
    // Version 1 is what the application packages, as demo/run lists it.
    MakeList(packaged(), kDemo / "versions/v1.list", server() / "filelist_1.db");
    MakeList(server(), kDemo / "versions/v2.list", server() / "filelist_2.db");
}

void DemoInstall::WriteConfig(const std::string& overridesJson) const {
    std::string text = ReadText(kDemo / "config.game.in");
    const std::string placeholder = "@SCRIPT_PUBLIC_KEY@";
    text.replace(text.find(placeholder), placeholder.size(), _scriptKey.publicHex);
    auto config = nlohmann::ordered_json::parse(text);
    auto overrides = nlohmann::ordered_json::parse(overridesJson);
    if (!overrides.is_object()) throw std::invalid_argument("the configuration overrides must be a JSON object");
    for (const auto& [key, value] : overrides.items()) config[key] = value;
    GameClient::FileUtils::WriteStringToFile((streaming() / "config.game").string(), config.dump(2) + "\n");
}

}  // namespace launchtest
