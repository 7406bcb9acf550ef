/*
 * Reads one file through a web request and serves it as a texture or as text. LoadAssetAsync
 * stores the request and starts a coroutine that polls it every frame and finally marks the record
 * Loaded; the getters then work on the bytes of that same request. The stored request also
 * identifies the current read: once it is cleared or replaced, an older coroutine no longer
 * matches it and leaves the state alone.
 */
#include "assets/streaming_asset_info.h"

#include "core/app_interface.h"
#include "core/file_utils.h"
#include "platform/bundles/image_decode.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace GameClient {

// The texture handle is weak, so the texture has to be destroyed explicitly.
StreamingAssetInfo::~StreamingAssetInfo() {
    if (engine::Texture2D* t = _texture.Get()) engine::Object::Destroy(t);
}

void StreamingAssetInfo::LoadAssetAsync() {
    if (_state != AssetState::Unload) return;
    // The plain streaming folder, not the packaged bundle root.
    auto www =
        engine::web::WebRequest::Get(FileUtils::CombinePath(engine::Application::streamingAssetsPath(), _assetPath));
    // State and request are set before the start because the coroutine compares its own request
    // with the stored one.
    _state = AssetState::Loading;
    _www = www;
    try {
        AppInterface::Start(LoadAssetCoroutine(shared_from_this(), std::move(www)));
    } catch (const std::exception&) {
        // Undoing both lets a later call try again; a record left Loading would return at the
        // first check.
        _www.reset();
        _state = AssetState::Unload;
        throw;
    }
}

// Both pointers are taken by value, so the record and its request stay alive while the coroutine
// is suspended.
engine::Task StreamingAssetInfo::LoadAssetCoroutine(std::shared_ptr<StreamingAssetInfo> self,
                                                    std::shared_ptr<engine::web::WebRequest> www) {
    www->Send();
    // A local read is complete at once; it is still reported from the next frame on, so that a
    // caller always sees the request go through the per-frame check.
    do {
        co_await engine::WaitForNextFrame();
    } while (self->_www == www && !www->isDone());
    if (self->_www != www) {
        engine::Debug::LogError("StreamingAssetInfo.LoadAssetCoroutine(): the read of " + self->_assetPath +
                                " was discarded before it ended");
        co_return;
    }
    self->_state = AssetState::Loaded;
}

// Leaves the state to the caller. Clearing the failure flag lets the next read be decoded afresh.
void StreamingAssetInfo::Discard() {
    if (_www) _www->Abort();
    _www.reset();
    if (engine::Texture2D* t = _texture.Get()) engine::Object::Destroy(t);
    _texture.Reset();
    _textureFailed = false;
}

bool StreamingAssetInfo::TryUnload() {
    if (_refCount > 0) return true;
    Unload();
    return true;
}

void StreamingAssetInfo::Unload() {
    Discard();
    _state = AssetState::Unload;
}

bool StreamingAssetInfo::HasGoodRead() const {
    return _state == AssetState::Loaded && _www && _www->result() == engine::web::Result::Success;
}

engine::Texture2D* StreamingAssetInfo::GetTexture2D() {
    if (!HasGoodRead()) return nullptr;
    if (engine::Texture2D* t = _texture.Get()) return t;
    if (_textureFailed) return nullptr;
    engine::DecodedImage image;
    std::string error;
    if (!engine::DecodeImage(_www->bytes(), image, error)) {
        engine::Debug::LogError("StreamingAssetInfo: " + _assetPath + " is not a picture: " + error);
        _textureFailed = true;  // one message, not one per call
        return nullptr;
    }
    auto* t = engine::Object::New<engine::Texture2D>(_assetPath);
    t->SetPixels32(image.width, image.height, std::move(image.rgba));
    _texture = t;
    return t;
}

std::optional<std::string> StreamingAssetInfo::GetText() const {
    if (!HasGoodRead()) return std::nullopt;
    const auto& bytes = _www->bytes();
    // The size is tested first, so short files are not indexed past their end. The bytes EF BB BF
    // 41 give "A".
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

}  // namespace GameClient
