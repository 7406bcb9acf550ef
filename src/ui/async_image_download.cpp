// The web image cache's requests: which elements wait for which load, whose turn it is, and
// what each element shows.
#include "ui/async_image_download.h"

#include <algorithm>
#include <filesystem>

#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "platform/engine/log.h"
#include "platform/ui/image.h"
#include "ui/async_image_load.h"
#include "ui/circle_image.h"

namespace GameClient {

namespace {

void LogError(const char* operation, const std::string& text) {
    engine::Debug::LogError(std::string("[AsyncImageDownload.") + operation + "]: " + text);
}

// A task that ends as soon as it runs, so a picture served from memory still gives the caller a
// handle to wait on.
engine::Task Nothing() { co_return; }

}  // namespace

std::string AsyncImageDownload::path() const { return AssetConfig::PersistentDataPath() + "ImageCache/"; }

std::string AsyncImageDownload::recordPath() const { return path() + "imageRecords"; }

// The disk flag is cleared first and set only at the very end, so each early return leaves the
// cache off: CheckCopy then reports no copy and Fetch sets no save path.
bool AsyncImageDownload::Start() {
    // What the elements show stays on them; the cache only lets go of it.
    _elements.clear();
    _pictures.clear();
    _index.Clear();
    _diskReady = false;
    std::error_code ec;
    std::filesystem::create_directories(path(), ec);
    if (ec || !std::filesystem::is_directory(path(), ec)) {
        LogError("Start", "cannot make the cache folder " + path() + (ec ? ": " + ec.message() : "") +
                              "; pictures are shown without a cache");
        return false;
    }
    FileWriter::SweepTemporaries(path());
    std::string error;
    if (!_index.Load(recordPath(), error)) {
        LogError("Start", error + "; pictures are shown without a cache");
        _index.Clear();
        return false;
    }
    if (size_t skipped = _index.skippedLines())
        engine::Debug::LogWarning("[AsyncImageDownload.Start]: " + std::to_string(skipped) + " line(s) of " +
                                  recordPath() +
                                  " are no records (damaged, or of an earlier version) and are "
                                  "dropped; their pictures are fetched again");
    // Writing an empty record file now makes a folder that cannot be written show itself here,
    // before any load counts on it.
    if (!std::filesystem::exists(recordPath(), ec)) {
        try {
            FileWriter::WriteAtomic(recordPath(), std::string_view{});
        } catch (const std::exception& e) {
            LogError("Start", std::string(e.what()) + "; pictures are shown without a cache");
            _index.Clear();
            return false;
        }
    }
    // A copy that no record names (saved by a run that ended before recording it, or by an
    // earlier version) vouches for nothing and would escape the size cap.
    for (const auto& entry : std::filesystem::directory_iterator(path(), ec)) {
        const std::string name = entry.path().filename().string();
        // This relies on the records having been loaded above: against an empty index, each file
        // with a key's name would be deleted. Files whose names are not key texts are left alone.
        if (IsImageKeyText(name) && !_index.Find(name)) std::filesystem::remove(entry.path(), ec);
    }
    _diskReady = true;
    return true;
}

// Looks at the records only, neither opening the copy nor marking it as used; Read does the
// marking once the copy has decoded.
ImageCopy AsyncImageDownload::CheckCopy(const std::string& url) const {
    const ImageAddress address = ImageAddress::Split(url);
    const std::optional<ImageCacheIndex::Copy> copy =
        _diskReady ? _index.FindCopy(ImageKeyText(address.head), address.head) : std::nullopt;
    if (!copy) return ImageCopy::None;
    if (!copy->sameHead) return ImageCopy::OtherAddress;
    return ImageTimeOutdated(copy->time, address) ? ImageCopy::Outdated : ImageCopy::Fresh;
}

engine::TaskHandle AsyncImageDownload::SetAsyncImageHttpOrLocal(const std::string& url, engine::Transform* t) {
    SweepElements();
    // The token is taken before memory is searched, so even a picture shown at once supersedes a
    // slower load still under way for the same element.
    const Waiter waiter = Ask(t);
    auto load = std::make_shared<Load>();
    load->url = url;
    load->address = ImageAddress::Split(url);
    load->key = ImageKeyText(load->address.head);
    load->name = "web " + url;
    if (load->address.hasTime && !ParseImageTime(load->address.time))
        engine::Debug::LogWarning("[AsyncImageDownload.SetAsyncImageHttpOrLocal]: the time stamp \"" +
                                  load->address.time + "\" of " + url +
                                  " is not a number; the picture is fetched again");
    if (std::shared_ptr<Picture> picture = PictureInMemory(load->address)) {
        if (waiter.element) Show(_elements[waiter.element], picture);
        return AppInterface::Start(Nothing());
    }
    return Request(load, waiter);
}

// The key stays empty, which keeps a file load out of the busy keys; the load still takes one of
// the running places.
engine::TaskHandle AsyncImageDownload::SetAsyncImageLocal(const std::string& path, engine::Transform* t) {
    SweepElements();
    auto load = std::make_shared<Load>();
    load->kind = Load::Kind::File;
    load->url = path;
    load->name = "file " + path;
    return Request(load, Ask(t));
}

bool AsyncImageDownload::SetImage(std::span<const uint8_t> bytes, engine::Transform* t) {
    if (!engine::Object::IsAlive(t)) return false;
    engine::DecodedImage pixels;
    std::string error;
    // Decoding comes before Ask, so bytes that are refused leave the element's token alone and a
    // load under way for it can still be shown.
    if (!engine::DecodeImage(bytes, _settings.maxPicturePixels, pixels, error)) {
        engine::Debug::LogWarning("[AsyncImageDownload.SetImage]: " + error);
        return false;
    }
    const Waiter waiter = Ask(t);
    Show(_elements[waiter.element], std::make_shared<Picture>(std::move(pixels)));
    return true;
}

// Gives the element a new latest token, the first being 1. A transform that is gone yields element
// 0, for which no entry is made here: its load still runs and can fill the cache, but Deliver
// finds nothing to show it on.
AsyncImageDownload::Waiter AsyncImageDownload::Ask(engine::Transform* t) {
    if (!engine::Object::IsAlive(t)) return {};
    const int id = t->GetInstanceID();
    Element& element = _elements[id];
    element.transform = t;
    return {id, ++element.token};
}

engine::TaskHandle AsyncImageDownload::Request(const std::shared_ptr<Load>& load, const Waiter& waiter) {
    // Names carry the whole address after "web " or the path after "file ", so the two kinds never
    // join each other. Addresses that differ only in their time stamp are separate loads, but
    // share a key and so take turns.
    if (auto it = _loads.find(load->name); it != _loads.end()) {
        it->second->waiters.push_back(waiter);
        return it->second->task;
    }
    // The load is entered in the map and the queue before its task starts, because TryBegin looks
    // for it in the queue and End takes it out of both.
    load->waiters.push_back(waiter);
    _loads[load->name] = load;
    _waiting.push_back(load.get());
    try {
        load->task = AppInterface::Start(RunLoad(load));
    } catch (const std::exception&) {
        // The queue holds bare pointers, so a load whose task could not start must leave it before
        // the load is freed.
        End(*load);
        throw;
    }
    return load->task;
}

void AsyncImageDownload::Show(Element& element, const std::shared_ptr<Picture>& picture) {
    engine::Transform* t = element.transform.Get();
    engine::Sprite* sprite = picture->sprite.Get();
    if (!t || !sprite) return;
    engine::GameObject* go = t->gameObject();
    auto* image = go->GetComponent<engine::ui::Image>();
    auto* circle = go->GetComponent<CircleImage>();
    if (image) image->SetSprite(sprite);
    // Without an image of either kind the element keeps its earlier picture, and the new one is
    // not held for it.
    if (circle) circle->SetSprite(sprite);
    // What the element showed before goes with this, when no other element shows it.
    if (image || circle) element.shown = picture;
}

// The map keeps only a weak reference, so a picture that no waiter takes is released when the
// calling load lets go of it.
void AsyncImageDownload::Deliver(const Load& load, const std::shared_ptr<Picture>& picture) {
    if (load.kind == Load::Kind::Web) _pictures[load.address.head] = picture;
    for (const Waiter& waiter : load.waiters) {
        auto it = _elements.find(waiter.element);
        // An element asked for something else since: this picture is not its latest.
        if (it == _elements.end() || it->second.token != waiter.token) continue;
        Show(it->second, picture);
    }
}

std::shared_ptr<AsyncImageDownload::Picture> AsyncImageDownload::PictureInMemory(const ImageAddress& address) const {
    auto it = _pictures.find(address.head);
    if (it == _pictures.end()) return nullptr;
    std::shared_ptr<Picture> picture = it->second.lock();
    // The sprite is tested too, since the engine object can be gone while the picture that refers
    // to it is still held.
    if (!picture || !picture->sprite || ImageTimeOutdated(picture->time, address)) return nullptr;
    return picture;
}

// The threshold follows the number of survivors, so sweeps stay rare as the map grows: 100 left
// puts the next one at 200 elements, 10 left at 64. Elements go first, because dropping them is
// what lets pictures expire.
void AsyncImageDownload::SweepElements() {
    if (_elements.size() < _sweepAt) return;
    // Elements that went away let go of what they showed.
    std::erase_if(_elements, [](const auto& e) { return !e.second.transform; });
    std::erase_if(_pictures, [](const auto& p) { return p.second.expired(); });
    _sweepAt = std::max<size_t>(64, 2 * _elements.size());
}

// Polled by RunLoad until it returns true, and changes nothing while it returns false. With A, B
// and C waiting and A's key busy, C is still held back by B if B could begin, but passes both if
// B's key is busy too. A cap of zero or less counts as one.
bool AsyncImageDownload::TryBegin(Load& load) {
    auto busy = [this](const Load& l) { return !l.key.empty() && _busyKeys.count(l.key) > 0; };
    if (_running >= std::max(1, _settings.maxLoads) || busy(load)) return false;
    // Loads begin in the order they asked; one that must wait for its key lets later ones by.
    auto self = std::find(_waiting.begin(), _waiting.end(), &load);
    for (auto it = _waiting.begin(); it != self; ++it)
        if (!busy(**it)) return false;
    if (self != _waiting.end()) _waiting.erase(self);
    load.running = true;
    ++_running;
    if (!load.key.empty()) ++_busyKeys[load.key];
    return true;
}

// Fits a load at any stage, whether still queued, running or never started, and a second call does
// no harm. The place and the key are given back only if TryBegin had granted them.
void AsyncImageDownload::End(Load& load) {
    if (auto it = std::find(_waiting.begin(), _waiting.end(), &load); it != _waiting.end()) _waiting.erase(it);
    if (load.running) {
        load.running = false;
        --_running;
        // The entry is erased at zero because TryBegin and Evict test whether the key is present;
        // one left behind would block later loads of that key and keep its copy from eviction.
        if (!load.key.empty() && --_busyKeys[load.key] == 0) _busyKeys.erase(load.key);
    }
    // The pointer is compared so that a load removes only its own entry, not that of a newer load
    // with the same name.
    if (auto it = _loads.find(load.name); it != _loads.end() && it->second.get() == &load) _loads.erase(it);
}

}  // namespace GameClient
