// Fuzz target of the bundle reader: any bytes must open cleanly or be refused, and whatever
// opens must load every asset (pictures, templates, references) and unload without a fault.
//
// Each input runs twice: as given, and with its trailer resealed (checksum and end magic
// rewritten), so that mutations reach the checks behind the checksum.
#include <cstdint>
#include <vector>

#include "fuzz_targets.h"
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/bundle_format.h"
#include "platform/bundles/prefab.h"
#include "platform/engine/log.h"

namespace shellfuzz::bundle_reader {

namespace {

void Exercise(std::vector<uint8_t> bytes) {
    engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    if (!b) return;
    for (const std::string& name : b->GetAllAssetNames()) {
        engine::Object* asset = b->LoadAsset(name);
        if (auto* prefab = dynamic_cast<engine::Prefab*>(asset)) {
            if (engine::GameObject* go = engine::Instantiate(prefab)) engine::Object::DestroyImmediate(go);
        }
    }
    b->Unload(true);
}

void Reseal(std::vector<uint8_t>& f) {
    size_t end = f.size() - engine::kBundleTrailerBytes;
    uint32_t crc = engine::BundleChecksum({f.data(), end});
    for (int i = 0; i < 4; ++i) f[end + i] = uint8_t(crc >> (8 * i));
    for (int i = 0; i < 4; ++i) f[end + 4 + i] = uint8_t(engine::kBundleEndMagic[i]);
}

}  // namespace

void SetUp() {
    engine::Debug::SetLogEnabled(false);  // refusals are expected by the million
}

void Run(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Exercise(bytes);
    if (size >= engine::kBundleHeaderBytes + engine::kBundleTrailerBytes) {
        Reseal(bytes);
        Exercise(std::move(bytes));
    }
}

}  // namespace shellfuzz::bundle_reader
