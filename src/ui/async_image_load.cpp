// The web image cache's loads: each waits for its turn, then fetches its address or reads its
// copy or file, has the worker thread decode (and save) the picture, and shows it on the
// elements that still want it.
#include "ui/async_image_load.h"

#include <fstream>
#include <iterator>

#include "core/file_writer.h"
#include "platform/engine/log.h"
#include "platform/web/web_request.h"
#include "ui/image_worker.h"

namespace GameClient {

namespace {

void LogWarning(const char* operation, const std::string& text) {
    engine::Debug::LogWarning(std::string("[AsyncImageDownload.") + operation + "]: " + text);
}

bool ReadFileUpTo(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) {
        error = path + " is over the size cap of " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Hands the work to the worker thread and waits, a frame at a time, until it is done.
engine::Task OnWorker(std::shared_ptr<ImageWork> work) {
    ImageWorker::Post([work] { work->Run(); });
    while (!work->done.load(std::memory_order_acquire)) co_await engine::WaitForNextFrame();
}

}  // namespace

void ImageWork::Run() {
    try {
        if (!readPath.empty() && !ReadFileUpTo(readPath, maxBytes, bytes, error)) {
            done.store(true, std::memory_order_release);
            return;
        }
        decoded = engine::DecodeImage(bytes, maxPixels, picture, error);
        // Only a picture is kept, and as it came: a PNG keeps its transparency.
        if (decoded && !savePath.empty()) {
            try {
                FileWriter::WriteAtomic(savePath, bytes.data(), bytes.size());
                saved = true;
                savedBytes = bytes.size();
            } catch (const std::exception& e) {
                saveError = e.what();
            }
        }
    } catch (const std::exception& e) {
        decoded = false;
        error = e.what();
    }
    bytes = {};
    done.store(true, std::memory_order_release);
}

AsyncImageDownload::Picture::Picture(engine::DecodedImage pixels, std::optional<int64_t> fetchedFor)
    : time(fetchedFor) {
    const int w = pixels.width, h = pixels.height;
    auto* t = engine::Object::New<engine::Texture2D>(std::string{}, w, h);
    t->SetPixels32(w, h, std::move(pixels.rgba));
    texture = t;
    sprite = engine::Object::New<engine::Sprite>(std::string{}, t, engine::Rect{0, 0, float(w), float(h)},
                                                 engine::Vector2{0.5f, 0.5f});
}

AsyncImageDownload::Picture::~Picture() {
    if (engine::Sprite* s = sprite.Get()) engine::Object::Destroy(s);
    if (engine::Texture2D* t = texture.Get()) engine::Object::Destroy(t);
}

engine::Task AsyncImageDownload::RunLoad(std::shared_ptr<Load> load) {
    // However the task ends, stopped early too, the load leaves the queue and gives back its turn.
    struct Leave {
        AsyncImageDownload* cache;
        Load* load;
        ~Leave() { cache->End(*load); }
    } leave{this, load.get()};
    if (!TryBegin(*load)) co_await engine::WaitUntil([this, l = load.get()] { return TryBegin(*l); });

    if (load->kind == Load::Kind::File) {
        co_await Read(load, load->url, false);
        co_return;
    }
    // What came in while this load waited may serve it now.
    if (std::shared_ptr<Picture> picture = PictureInMemory(load->address)) {
        Deliver(*load, picture);
        co_return;
    }
    if (CheckCopy(load->url) == ImageCopy::Fresh) {
        co_await Read(load, path() + load->key, true);
        co_return;
    }
    co_await Fetch(load);
}

engine::Task AsyncImageDownload::Fetch(std::shared_ptr<Load> load) {
    // The request goes with the task's frame, also when the task is stopped early.
    auto request = engine::web::WebRequest::Get(load->url);
    engine::web::Limits limits = request->limits();
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, _settings.maxBodyBytes);
    request->SetLimits(limits);
    request->Send();
    while (!request->isDone()) co_await engine::WaitForNextFrame();
    if (request->result() != engine::web::Result::Success) {
        LogWarning("Download", load->url + ": " + request->error());
        co_return;
    }
    // A redirect that was not followed, or any other answer but 2xx, is no picture of the address.
    const long code = request->responseCode();
    if (code < 200 || code > 299) {
        LogWarning("Download", load->url + " answered " + std::to_string(code) + ", not a picture");
        co_return;
    }
    auto work = std::make_shared<ImageWork>();
    work->bytes = request->bytes();
    request.reset();
    work->maxPixels = _settings.maxPicturePixels;
    if (_diskReady) work->savePath = path() + load->key;
    co_await OnWorker(work);

    if (!work->decoded) {
        LogWarning("Download", load->url + " is not a picture: " + work->error);
        co_return;
    }
    // A copy is recorded only once it is known to be in place.
    if (work->saved)
        Record(*load, work->savedBytes);
    else if (!work->saveError.empty())
        LogWarning("Download", "the copy of " + load->url + " is not kept: " + work->saveError);
    const std::optional<int64_t> time = load->address.hasTime ? ParseImageTime(load->address.time) : std::nullopt;
    Deliver(*load, std::make_shared<Picture>(std::move(work->picture), time));
}

engine::Task AsyncImageDownload::Read(std::shared_ptr<Load> load, std::string file, bool cachedCopy) {
    auto work = std::make_shared<ImageWork>();
    work->readPath = file;
    work->maxBytes = _settings.maxBodyBytes;
    work->maxPixels = _settings.maxPicturePixels;
    co_await OnWorker(work);
    if (!work->decoded) {
        LogWarning("LoadLocal", file + ": " + work->error);
        // A damaged copy would stand in for its picture for good; without it the next load
        // fetches the picture again.
        if (cachedCopy) Drop(*load);
        co_return;
    }
    std::optional<int64_t> time;
    if (cachedCopy) {
        Touch(load->key);
        if (std::optional<ImageCacheIndex::Copy> copy = _index.FindCopy(load->key, load->address.head))
            time = copy->time;
    }
    Deliver(*load, std::make_shared<Picture>(std::move(work->picture), time));
}

}  // namespace GameClient
