// A UI image that draws with the glyph texture of a dynamic font (head-up names and the like),
// and the tracker that redraws every such image when its font's glyph texture is rebuilt (the
// glyphs then moved). An image is tracked while it is enabled, under the font it had when it was
// enabled; the tracker listens to the engine's process-wide rebuilt event exactly while it tracks
// at least one image.
#pragma once

#include <cstddef>

#include "platform/render/font.h"
#include "platform/ui/image.h"

class HeadInfoImage : public engine::ui::Image {
public:
    const char* TypeName() const override { return "HeadInfoImage"; }

    // Only stores: an image enabled meanwhile stays tracked under its earlier font.
    engine::Font* font() const { return _font.Get(); }
    void SetFont(engine::Font* f) { _font = f; }

    // The main texture of the font's material; the white texture without one.
    engine::Texture* mainTexture() const override;
    // While the image exists and is active: during the canvas pass's rebuilds its geometry at
    // once, otherwise marked entirely dirty.
    void FontTextureChanged();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Font> _font;
    engine::Font* _trackedFont = nullptr;  // the tracker's key; never followed
};

class FontUpdateTrackerForImage {
public:
    // Nothing for an image without a font.
    static void TrackText(HeadInfoImage* image);
    // Under the image's font now; the second form under the font it was tracked under.
    static void UntrackText(HeadInfoImage* image);
    static void UntrackText(HeadInfoImage* image, engine::Font* font);
    // FontTextureChanged on every image tracked under the font.
    static void RebuildForFont(engine::Font* font);

    static size_t trackedCount();
    static bool subscribed();
};
