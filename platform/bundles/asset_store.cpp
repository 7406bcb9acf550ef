/*
 * Hands built assets to the engine, marked bundle-owned first, and destroys live ones past the
 * refusal.
 */
#include "platform/bundles/asset_store.h"

namespace engine {

Object* AssetStore::Adopt(std::shared_ptr<Object> asset) {
    Object* raw = asset.get();
    raw->MarkOwnedByBundle();
    Object::Keep(std::move(asset));
    return raw;
}

void AssetStore::Destroy(Object* asset) {
    if (Object::IsAlive(asset)) asset->DestroyNow();
}

}  // namespace engine
