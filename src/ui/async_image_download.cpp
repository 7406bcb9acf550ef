#include "ui/async_image_download.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "bundles/image_decode.h"
#include "bundles/image_encode.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "engine/log.h"
#include "render/sprite.h"
#include "ui/circle_image.h"
#include "ui/image.h"
#include "ui/image_cache_key.h"
#include "web/web_request.h"

namespace GameClient {

namespace {

using engine::web::WebRequest;

// What a finished download does with the records.
enum class Record { Append, Replace };

void LogWarning(const char* operation, const std::string& text) {
    engine::Debug::LogWarning(std::string("[AsyncImageDownload.") + operation + "]: " + text);
}

std::string FileAddress(const std::string& path) {
    return path.starts_with('/') ? "file://" + path : "file:///" + path;
}

std::shared_ptr<WebRequest> BoundedGet(const std::string& url) {
    auto request = WebRequest::Get(url);
    engine::web::Limits limits = request->limits();
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, AsyncImageDownload::kMaxImageBytes);
    request->SetLimits(limits);
    return request;
}

// Sets the picture on the element's images. The sprite covers the whole texture.
bool Show(engine::DecodedImage picture, const engine::Ref<engine::Transform>& t) {
    engine::Transform* target = t.Get();
    if (!target) return false;
    const int w = picture.width, h = picture.height;
    auto* texture = engine::Object::New<engine::Texture2D>(std::string{}, w, h);
    texture->SetPixels32(w, h, std::move(picture.rgba));
    auto* sprite = engine::Object::New<engine::Sprite>(std::string{}, texture,
                                                       engine::Rect{0, 0, float(w), float(h)},
                                                       engine::Vector2{0.5f, 0.5f});
    engine::GameObject* go = target->gameObject();
    if (auto* image = go->GetComponent<engine::ui::Image>()) image->SetSprite(sprite);
    if (auto* circle = go->GetComponent<CircleImage>()) circle->SetSprite(sprite);
    return true;
}

// Saves the picture as the key's copy. A reader sees the old copy or the new one, never part.
bool SaveCopy(const engine::DecodedImage& picture, const std::string& file) {
    std::vector<uint8_t> jpeg;
    std::string error;
    if (!engine::EncodeJpeg(picture.width, picture.height, picture.rgba, AsyncImageDownload::kJpegQuality, jpeg,
                            error)) {
        LogWarning("Download", "cannot encode " + file + ": " + error);
        return false;
    }
    try {
        FileWriter::WriteAtomic(file, jpeg.data(), jpeg.size());
        return true;
    } catch (const std::exception& e) {
        LogWarning("Download", e.what());
        return false;
    }
}

engine::Task Download(std::string url, std::string time, engine::Ref<engine::Transform> t, Record record) {
    // The request goes with the task's frame, also when the task is stopped early.
    auto request = BoundedGet(url);
    request->Send();
    while (!request->isDone()) co_await engine::WaitForNextFrame();
    if (request->result() != engine::web::Result::Success) {
        LogWarning("Download", url + ": " + request->error());
        co_return;
    }
    engine::DecodedImage picture;
    std::string error;
    if (!engine::DecodeImage(request->bytes(), picture, error)) {
        LogWarning("Download", url + " is not a picture: " + error);
        co_return;
    }
    request.reset();

    AsyncImageDownload& cache = AsyncImageDownload::Instance();
    const std::string key = ImageKeyText(ImageAddress::Split(url).head);
    const bool saved = SaveCopy(picture, cache.path() + key);
    Show(std::move(picture), t);
    // Only a copy in place is recorded: a record must never vouch for a copy that is not there.
    if (!saved) co_return;
    if (record == Record::Append) {
        cache.WriteOneImageRecord(key, time);
    } else {
        TextMap records = cache.ReadImageRecord();
        records.Set(key, time);
        cache.WriteImageRecord(records);
    }
}

engine::Task LoadLocal(std::string file, engine::Ref<engine::Transform> t, bool cachedCopy) {
    auto request = BoundedGet(FileAddress(file));
    request->Send();
    while (!request->isDone()) co_await engine::WaitForNextFrame();
    if (request->result() != engine::web::Result::Success) {
        LogWarning("LoadLocal", request->error());
        co_return;
    }
    engine::DecodedImage picture;
    std::string error;
    if (!engine::DecodeImage(request->bytes(), picture, error)) {
        LogWarning("LoadLocal", file + " is not a picture: " + error);
        // A damaged copy would stand in for its picture forever; without it the next load
        // fetches the picture again.
        if (cachedCopy) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
        co_return;
    }
    Show(std::move(picture), t);
}

}  // namespace

std::string AsyncImageDownload::path() const { return AssetConfig::PersistentDataPath() + "ImageCache/"; }

std::string AsyncImageDownload::recordPath() const { return path() + "imageRecords"; }

bool AsyncImageDownload::Start() {
    std::error_code ec;
    std::filesystem::create_directories(path(), ec);
    if (ec) engine::Debug::LogError("[AsyncImageDownload.Start]: cannot create " + path() + ": " + ec.message());
    FileWriter::SweepTemporaries(path());
    if (!std::filesystem::exists(recordPath(), ec)) {
        try {
            FileWriter::WriteAtomic(recordPath(), std::string_view{});
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("[AsyncImageDownload.Start]: ") + e.what());
        }
    }
    return true;
}

engine::TaskHandle AsyncImageDownload::SetAsyncImageHttpOrLocal(const std::string& url, engine::Transform* t) {
    const ImageAddress address = ImageAddress::Split(url);
    const std::string key = ImageKeyText(address.head);
    const std::string file = path() + key;
    engine::Ref<engine::Transform> target(t);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return AppInterface::Start(Download(url, address.time, target, Record::Append));
    if (!address.hasTime) return AppInterface::Start(LoadLocal(file, target, true));

    const std::optional<std::string> recorded = ReadImageRecord().Get(key);
    if (!recorded) return AppInterface::Start(LoadLocal(file, target, true));
    // An address whose time stamp is not a number cannot be compared: the copy serves. A copy
    // recorded without a usable time (first fetched with none) is of unknown age: it is
    // fetched again, and the new record carries the time.
    const std::optional<int32_t> now = ParseImageTime(address.time);
    const std::optional<int32_t> then = ParseImageTime(*recorded);
    const bool outdated = now && (!then || int64_t{*now} - int64_t{*then} >= kRefetchSeconds);
    if (outdated) return AppInterface::Start(Download(url, address.time, target, Record::Replace));
    return AppInterface::Start(LoadLocal(file, target, true));
}

engine::TaskHandle AsyncImageDownload::SetAsyncImageLocal(const std::string& path, engine::Transform* t) {
    return AppInterface::Start(LoadLocal(path, engine::Ref<engine::Transform>(t), false));
}

bool AsyncImageDownload::SetImage(std::span<const uint8_t> bytes, engine::Transform* t) {
    engine::Ref<engine::Transform> target(t);
    if (!target) return false;
    engine::DecodedImage picture;
    std::string error;
    if (!engine::DecodeImage(bytes, picture, error)) {
        LogWarning("SetImage", error);
        return false;
    }
    return Show(std::move(picture), target);
}

}  // namespace GameClient
