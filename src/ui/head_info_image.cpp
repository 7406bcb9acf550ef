/*
 * Enabling an image lists it under its font, and disabling it removes it again. When a font's
 * texture is rebuilt, the engine's event reaches RebuildForFont, which refreshes the images listed
 * under that font. All of this shares one process-wide list, created on first use.
 */
#include "ui/head_info_image.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/canvas_update_registry.h"

namespace {
struct TrackList {
    // Images by the font they were tracked under. References, so that an image destroyed while
    // still tracked reads as gone instead of dangling.
    std::map<engine::Font*, std::vector<engine::Ref<HeadInfoImage>>> images;
    // The handle of the engine subscription; 0 means not subscribed.
    uint64_t listener = 0;
};
TrackList& Tracked() {
    static TrackList t;
    return t;
}
}  // namespace

engine::Texture* HeadInfoImage::mainTexture() const {
    if (engine::Font* f = font())
        if (engine::Material* m = f->material())
            if (engine::Texture* t = m->mainTexture()) return t;
    return engine::Texture2D::whiteTexture();
}

void HeadInfoImage::OnEnable() {
    Image::OnEnable();
    _trackedFont = font();
    FontUpdateTrackerForImage::TrackText(this);
}

void HeadInfoImage::OnDisable() {
    Image::OnDisable();
    // SetFont may have replaced the font since enabling. After a change from A to B, font() would
    // search under B and leave the image listed under A.
    FontUpdateTrackerForImage::UntrackText(this, _trackedFont);
    _trackedFont = nullptr;
}

void HeadInfoImage::FontTextureChanged() {
    if (IsDestroyed() || !IsActive()) return;
    if (engine::ui::CanvasUpdateRegistry::IsRebuildingGraphics() ||
        engine::ui::CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void FontUpdateTrackerForImage::TrackText(HeadInfoImage* image) {
    engine::Font* f = image->font();
    if (!f) return;
    TrackList& t = Tracked();
    auto it = t.images.find(f);
    if (it == t.images.end()) {
        // Must run before the emplace below: an empty map is how the first tracked font is
        // recognised.
        if (t.images.empty()) t.listener = engine::Font::AddTextureRebuiltListener(RebuildForFont);
        it = t.images.emplace(f, std::vector<engine::Ref<HeadInfoImage>>{}).first;
    }
    auto& set = it->second;
    // Drops destroyed images, then adds this one only if absent, so tracking twice still gives one
    // refresh per rebuild.
    std::erase_if(set, [](const engine::Ref<HeadInfoImage>& r) { return !r; });
    if (std::find(set.begin(), set.end(), image) == set.end()) set.push_back(image);
}

void FontUpdateTrackerForImage::UntrackText(HeadInfoImage* image) { UntrackText(image, image->font()); }

void FontUpdateTrackerForImage::UntrackText(HeadInfoImage* image, engine::Font* font) {
    if (!font) return;
    TrackList& t = Tracked();
    auto it = t.images.find(font);
    if (it == t.images.end()) return;
    std::erase_if(it->second, [image](const engine::Ref<HeadInfoImage>& r) { return !r || r.Get() == image; });
    // Emptied fonts leave the map, so that an empty map means nothing is tracked and the
    // subscription can end.
    if (it->second.empty()) t.images.erase(it);
    if (t.images.empty() && t.listener) {
        engine::Font::RemoveTextureRebuiltListener(t.listener);
        t.listener = 0;
    }
}

void FontUpdateTrackerForImage::RebuildForFont(engine::Font* font) {
    TrackList& t = Tracked();
    auto it = t.images.find(font);
    if (it == t.images.end()) return;
    // Walks a copy, because a refresh that enables or disables images would change the list during
    // the loop.
    for (auto& ref : std::vector(it->second))
        if (HeadInfoImage* image = ref.Get()) image->FontTextureChanged();
}

size_t FontUpdateTrackerForImage::trackedCount() {
    size_t n = 0;
    for (auto& [f, set] : Tracked().images) n += set.size();
    return n;
}

bool FontUpdateTrackerForImage::subscribed() { return Tracked().listener != 0; }
