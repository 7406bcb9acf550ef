// The parts of the web image cache that its loads share (async_image_download.h): the pictures
// made for elements and the loads that elements wait for. Inside the UI layer only.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundles/image_decode.h"
#include "platform/engine/object.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "ui/async_image_download.h"

namespace GameClient {

// One texture and the sprite over it, shown on every element that asked for its address. The
// last holder releases both.
struct AsyncImageDownload::Picture {
    engine::Ref<engine::Texture2D> texture;
    engine::Ref<engine::Sprite> sprite;
    // The time stamp the picture was fetched for (none: unknown), against later requests.
    std::optional<int64_t> time;

    // Uploads decoded pixels: the one step of a load that makes engine objects.
    explicit Picture(engine::DecodedImage pixels, std::optional<int64_t> fetchedFor = std::nullopt);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

struct AsyncImageDownload::Load {
    enum class Kind { Web, File } kind = Kind::Web;
    std::string url;       // the address, or the file's path
    ImageAddress address;  // of a web address
    std::string key;       // its key text; empty for a file
    std::string name;      // what the load loads, among the loads
    std::vector<Waiter> waiters;
    engine::TaskHandle task;
    bool running = false;  // has its turn
};

// What a load hands the worker thread and gets back. The main thread reads the results only
// once `done` is set.
struct ImageWork {
    // In: the bytes to decode, or the file to read them from first; where to save them.
    std::vector<uint8_t> bytes;
    std::string readPath;
    std::string savePath;
    uint64_t maxBytes = 0;
    uint64_t maxPixels = 0;
    // Out.
    engine::DecodedImage picture;
    bool decoded = false;
    std::string error;
    bool saved = false;
    std::string saveError;
    uint64_t savedBytes = 0;
    std::atomic<bool> done{false};

    // The worker's part: read, decode, save.
    void Run();
};

}  // namespace GameClient
