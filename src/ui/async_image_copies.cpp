// The web image cache's copies on disk: recorded once saved, dropped when damaged, evicted by
// least recent use past the size cap.
#include <filesystem>

#include "platform/engine/log.h"
#include "ui/async_image_download.h"
#include "ui/async_image_load.h"

namespace GameClient {

namespace {

void LogRecordError(const std::string& error) { engine::Debug::LogError("[AsyncImageDownload.Record]: " + error); }

}  // namespace

void AsyncImageDownload::Record(const Load& load, uint64_t bytes) {
    // The time is kept as the number it starts with: what follows it cannot hide it later.
    const std::optional<int64_t> time = load.address.hasTime ? ParseImageTime(load.address.time) : std::nullopt;
    std::string error;
    if (!_index.Put(
            {.head = load.address.head, .key = load.key, .time = time ? std::to_string(*time) : "", .bytes = bytes},
            error))
        LogRecordError(error);
    Evict(load.key);
}

void AsyncImageDownload::Drop(const Load& load) {
    std::string error;
    if (!_index.Remove(load.key, error)) LogRecordError(error);
    std::error_code ec;
    std::filesystem::remove(path() + load.key, ec);
}

void AsyncImageDownload::Evict(const std::string& keep) {
    while (_index.totalBytes() > _settings.maxCacheBytes) {
        // The least recently used copy that no load is reading or writing.
        const ImageCacheIndex::Entry* victim =
            _index.Oldest([&](const ImageCacheIndex::Entry& e) { return e.key != keep && !_busyKeys.count(e.key); });
        if (!victim) return;
        const std::string key = victim->key;
        std::error_code ec;
        std::filesystem::remove(path() + key, ec);
        std::string error;
        if (!_index.Remove(key, error)) LogRecordError(error);
    }
}

}  // namespace GameClient
