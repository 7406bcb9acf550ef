// One record per file path in the engine's streaming folder: the file is read once, through the
// engine's web request, as a per-frame task started through AppInterface; live requests on the
// record are counted, and the last one released discards the read.
//
// A read that fails (a missing file, say) still leaves the record Loaded: its getters then give
// none. A read that ends on a discarded request (the record was released while reading) logs
// "StreamingAssetInfo.LoadAssetCoroutine(): " with the cause and leaves the record as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "assets/asset_state.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"
#include "platform/render/texture.h"
#include "platform/web/web_request.h"

namespace GameClient {

class StreamingAssetInfo : public std::enable_shared_from_this<StreamingAssetInfo> {
public:
    // `assetPath` is relative to the engine's streaming folder, as the caller gave it.
    explicit StreamingAssetInfo(std::string assetPath) : _assetPath(std::move(assetPath)) {}
    ~StreamingAssetInfo();

    const std::string& AssetPath() const { return _assetPath; }
    AssetState State() const { return _state; }
    int RefCount() const { return _refCount; }

    // Unload only: marks the record Loading and starts the read (AppInterface's hook must be
    // bound: HookNotBoundError otherwise, and the record stays Unload).
    void LoadAssetAsync();
    void AddRef() { ++_refCount; }
    void DelRef() { --_refCount; }
    // With no live request: discards the read and goes back to Unload. True in every case.
    bool TryUnload();
    void Unload();

    bool IsLoaded() const { return _state == AssetState::Loaded; }
    bool IsUnloaed() const { return _state == AssetState::Unload; }

    // Only when Loaded from a read without error: the picture decoded into a texture (once; the
    // texture goes when the record is unloaded), or the bytes as text (a UTF-8 byte-order mark
    // left out). None otherwise, and none for bytes that are not a picture.
    engine::Texture2D* GetTexture2D();
    std::optional<std::string> GetText() const;

private:
    static engine::Task LoadAssetCoroutine(std::shared_ptr<StreamingAssetInfo> self,
                                           std::shared_ptr<engine::web::WebRequest> www);
    bool HasGoodRead() const;
    void Discard();

    std::string _assetPath;
    AssetState _state = AssetState::Unload;
    std::shared_ptr<engine::web::WebRequest> _www;
    int _refCount = 0;
    engine::Ref<engine::Texture2D> _texture;
    bool _textureFailed = false;
};

}  // namespace GameClient
