// An installation of the demo game in a folder, built the way demo/run builds it, through the
// content tools' libraries:
//
//   streaming/config.game          the demo's configuration with the script public key
//   streaming/android/             the packaged bundles, the signed script archive "data.ab"
//                                  and the packaged list "filelist.db"
//   persistent/ data/ resources/   the writable folder (empty), and the two others the engine names
//   server/res/android/            what the publisher serves: version 2 ("filelist_2.db": the
//                                  hero changed, a map bundle new, an extra bundle of priority
//                                  -1), beside version 1's list of the packaged files
//
// Every key is made at run time: the server-list signing key and the Ed25519 pair that signs
// the script archive; the archive is enciphered with the build's script seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "keygen/script_keys.h"

namespace launchtest {

// The keys are made as keygen makes them.
using tools::MakeScriptKey;
using tools::MakeSigningKey;
using tools::ScriptKey;

// The download checksum of a file's bytes, in decimal, as the file lists carry it.
std::string FileCrc(const std::filesystem::path& file);

class DemoInstall {
public:
    // Builds the whole installation under `root`. Raises std::runtime_error naming the step.
    explicit DemoInstall(std::filesystem::path root);

    const std::filesystem::path& root() const { return _root; }
    std::filesystem::path streaming() const { return _root / "streaming"; }
    std::filesystem::path packaged() const { return _root / "streaming/android"; }
    std::filesystem::path persistent() const { return _root / "persistent"; }
    std::filesystem::path server() const { return _root / "server/res/android"; }
    const ScriptKey& scriptKey() const { return _scriptKey; }
    const std::string& signingKey() const { return _signingKey; }

    // A copy of the demo's scripts under root/scripts/<name>, to change before packing.
    std::filesystem::path CopyDemoScripts(const std::string& name) const;
    // The bytes of "data.ab" for a script folder, signed with `key`.
    std::vector<uint8_t> ScriptBundle(const std::filesystem::path& folder, const ScriptKey& key) const;
    // A new packaged archive from the folder (version 1 on the server is the same file).
    void SetPackagedScripts(const std::filesystem::path& folder);
    // A new archive for version 2 on the server only, signed with `key`.
    void SetServerScripts(const std::filesystem::path& folder, const ScriptKey& key);

    // "config.game" from the demo's template: its public key, then each pair of `overrides`
    // (a JSON object) set over the template's.
    void WriteConfig(const std::string& overridesJson = "{}") const;

private:
    // The three lists from the demo's manifests, for the files as they are now.
    void MakeFileLists() const;

    std::filesystem::path _root;
    ScriptKey _scriptKey;
    std::string _signingKey;
};

}  // namespace launchtest
