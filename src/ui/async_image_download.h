// The web image cache. Scripts show pictures from the web (avatars, banners) on UI images: a
// picture is fetched once, kept on the device as the file it came as (PNG or JPEG), named by its
// key (image_cache_key.h) in the cache folder, and shown from the copy afterwards. An address
// whose time stamp is at least a day (86400) newer than the one recorded for the copy, or whose
// time stamp is not a number, is fetched again. Pictures from local files are shown too, and
// neither cached nor recorded.
//
// On disk, under the persistent folder:
//   "/ImageCache/"               the copies, one file per key, no extension;
//   "/ImageCache/imageRecords"   the record of each copy: its key, the address it was fetched
//                                for and that address's time stamp (image_cache_index.h), read
//                                once at Start and kept in memory. A copy whose record names
//                                another address with the same key is a miss: it is fetched,
//                                shown and replaced. A copy is recorded only once it is saved.
// The copies are held under a size cap; the least recently used go first, file and record
// together.
//
// Loads. One address is loaded once at a time, however many elements ask for it, and decoded
// once: every element that asked is shown the one picture (one texture and sprite, shared, and
// released when no element shows it any more). A few loads run at once (the rest wait their
// turn); reading, decoding and saving run on a worker thread (image_worker.h), and the main
// thread only makes the texture. Each request on an element supersedes the element's earlier
// ones: a load that ends for an older request still fills the cache, but is not shown on that
// element, so a recycled list slot shows the picture it asked for last. Showing a picture on an
// element releases what the cache showed on it before. A load that fails, or whose reply is not
// a 2xx picture within the caps, shows, saves and records nothing. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/singleton.h"
#include "platform/engine/task.h"
#include "platform/engine/transform.h"
#include "ui/image_cache_index.h"
#include "ui/image_cache_key.h"

namespace GameClient {

// What would serve an address now, by the records alone.
enum class ImageCopy {
    None,          // no copy of the address's key: fetched
    OtherAddress,  // the key's copy is another address's: fetched, and the copy replaced
    Outdated,      // the address's time stamp is a day newer, or not a number: fetched again
    Fresh,         // shown from the copy
};

class AsyncImageDownload : public Singleton<AsyncImageDownload> {
public:
    using Singleton::GetInstance;

    struct Settings {
        // The copies on disk together, beyond which the least recently used are removed.
        uint64_t maxCacheBytes = uint64_t{100} << 20;
        // A picture's body, downloaded or read, is refused past this size.
        uint64_t maxBodyBytes = uint64_t{8} << 20;
        // A picture of more pixels (width × height) is refused from its header, undecoded.
        uint64_t maxPicturePixels = uint64_t{2048} * 2048;
        // Loads (downloads or reads, with their decodes) running at once, one at least; the rest
        // wait their turn.
        int maxLoads = 4;
    };
    void SetSettings(const Settings& settings) { _settings = settings; }
    const Settings& settings() const { return _settings; }

    // The cache folder: the persistent folder followed by "/ImageCache/".
    std::string path() const;
    // The record file: the persistent folder followed by "/ImageCache/imageRecords".
    std::string recordPath() const;

    // Creates the cache folder where it is missing, reads the records, removes what an
    // interrupted write left behind and the copies that no record names, and forgets the
    // pictures shown so far. False (logged) when there can be no cache on disk (a file stands
    // where the folder goes, the records cannot be read): pictures are then still fetched and
    // shown, and nothing is saved.
    bool Start();

    // Shows the picture at a web address on t: from the cache when there is a copy that is not
    // outdated, else from the web (saving and recording the copy). Returns the load's task,
    // shared by every request that waits for the same load.
    engine::TaskHandle SetAsyncImageHttpOrLocal(const std::string& url, engine::Transform* t);
    // Shows the picture in the local file at `path` (absolute) on t.
    engine::TaskHandle SetAsyncImageLocal(const std::string& path, engine::Transform* t);
    // Decodes PNG or JPEG bytes now and sets them, as a sprite over the whole picture with its
    // pivot in the middle, on the engine image and the CircleImage of t's object, superseding
    // loads under way for t. False, changing nothing, when t no longer exists or the bytes are
    // not a picture within the caps.
    bool SetImage(std::span<const uint8_t> bytes, engine::Transform* t);

    // What would serve the address now, by the records kept in memory.
    ImageCopy CheckCopy(const std::string& url) const;
    // The records, as they stand in memory.
    const ImageCacheIndex& index() const { return _index; }

private:
    friend class Singleton<AsyncImageDownload>;
    AsyncImageDownload() = default;

    // A picture made for the elements that show it (async_image_load.h).
    struct Picture;
    // One load of an address or a file, and the elements waiting for it (async_image_load.h).
    struct Load;
    // A request of an element: shown only while it is the element's latest one.
    struct Waiter {
        int element = 0;  // instance id of the element's transform; 0: none
        uint64_t token = 0;
    };
    struct Element {
        engine::Ref<engine::Transform> transform;
        uint64_t token = 0;
        std::shared_ptr<Picture> shown;  // what the cache shows on it
    };

    // --- requests and elements (async_image_download.cpp) ---
    Waiter Ask(engine::Transform* t);
    engine::TaskHandle Request(const std::shared_ptr<Load>& load, const Waiter& waiter);
    void Show(Element& element, const std::shared_ptr<Picture>& picture);
    void Deliver(const Load& load, const std::shared_ptr<Picture>& picture);
    void SweepElements();
    // A picture of the address's head that is in memory and not outdated for it, or null.
    std::shared_ptr<Picture> PictureInMemory(const ImageAddress& address) const;

    // --- the loads' turns (async_image_download.cpp) ---
    bool TryBegin(Load& load);
    void End(Load& load);

    // --- the copies (async_image_copies.cpp) ---
    // Records a copy saved for the load, then evicts what goes over the cap.
    void Record(const Load& load, uint64_t bytes);
    // Drops a copy that could not be read as a picture.
    void Drop(const Load& load);
    void Evict(const std::string& keep);
    void Touch(const std::string& key) { _index.Touch(key); }

    // --- the loads themselves (async_image_load.cpp) ---
    engine::Task RunLoad(std::shared_ptr<Load> load);
    engine::Task Fetch(std::shared_ptr<Load> load);
    engine::Task Read(std::shared_ptr<Load> load, std::string file, bool cachedCopy);

    Settings _settings;
    bool _diskReady = false;
    ImageCacheIndex _index;
    std::unordered_map<int, Element> _elements;
    size_t _sweepAt = 64;
    // The pictures shown, by address head, while any element shows them.
    std::unordered_map<std::string, std::weak_ptr<Picture>> _pictures;
    // Loads by what they load, and in the order they wait for their turn.
    std::unordered_map<std::string, std::shared_ptr<Load>> _loads;
    std::deque<Load*> _waiting;
    int _running = 0;
    // Keys whose copy a running load reads or writes: one load per key at a time.
    std::unordered_map<std::string, int> _busyKeys;
};

}  // namespace GameClient
