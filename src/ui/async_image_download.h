// The web image cache. Scripts show pictures from the web (avatars, banners) on UI images: a
// picture is fetched once, kept on the device as a JPEG copy (quality 75) named by its key
// (image_cache_key.h) in the cache folder, and shown from the copy afterwards. An address whose
// time stamp is at least a day (86400) newer than the one recorded for the copy is fetched
// again. Pictures from local files are shown too, and neither cached nor recorded.
//
// All state is on disk, under the persistent folder:
//   "/ImageCache/"               the copies, one file per key, no extension;
//   "/ImageCache/imageRecords"   one line per key, "key,time" (an empty time for an address
//                                without a time stamp); when a key stands on several lines,
//                                the first counts. Every write replaces the file atomically.
//
// Loads are per-frame tasks started through AppInterface; several may run for one element, and
// each shows its picture when it ends, on the images of the element's object (an engine image
// and a CircleImage both), if the element still exists. A download that fails, or whose body is
// not a picture, shows, saves and records nothing. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/singleton.h"
#include "core/text_map.h"
#include "engine/task.h"
#include "engine/transform.h"

namespace GameClient {

class AsyncImageDownload : public Singleton<AsyncImageDownload> {
public:
    // A copy is fetched again when the address's time stamp is this much newer than its record.
    static constexpr int64_t kRefetchSeconds = 86400;
    static constexpr int kJpegQuality = 75;
    // A picture's body, downloaded or read, is refused past this size.
    static constexpr uint64_t kMaxImageBytes = uint64_t{16} << 20;

    // The cache folder: the persistent folder followed by "/ImageCache/".
    std::string path() const;
    // The record file: the persistent folder followed by "/ImageCache/imageRecords".
    std::string recordPath() const;

    // Creates the cache folder and an empty record file where they are missing, and removes
    // what an interrupted write left behind. Failures are logged; always true.
    bool Start();

    // Shows the picture at a web address on t: from the cache when there is a copy that is not
    // outdated, else from the web (saving and recording the copy). Returns the load's task.
    engine::TaskHandle SetAsyncImageHttpOrLocal(const std::string& url, engine::Transform* t);
    // Shows the picture in the local file at `path` (absolute) on t.
    engine::TaskHandle SetAsyncImageLocal(const std::string& path, engine::Transform* t);
    // Decodes PNG or JPEG bytes and sets them, as a sprite over the whole picture with its pivot
    // in the middle, on the engine image and the CircleImage of t's object. False, changing
    // nothing, when t no longer exists or the bytes are not a picture.
    bool SetImage(std::span<const uint8_t> bytes, engine::Transform* t);

    // The records: key text to time stamp text, in the order of the keys' first lines. A line
    // without a comma, or whose key is not a key text, is skipped. A missing file gives none.
    TextMap ReadImageRecord() const;
    // Replaces the record file with one line per entry, in the map's order. False (logged),
    // leaving the file as it was, when an entry cannot be a line or the write fails.
    bool WriteImageRecord(const TextMap& records) const;
    // Adds the line key,value at the end of the record file, with the same refusals.
    bool WriteOneImageRecord(const std::string& key, const std::string& value) const;

private:
    friend class Singleton<AsyncImageDownload>;
    AsyncImageDownload() = default;
};

}  // namespace GameClient
