// Fonts. Glyph metrics come from the UI layer's text layout service, which treats every font as
// the same deterministic metric scaled by the font size; the font itself holds what the drawing
// needs: its material and, for a dynamic font, the glyph texture into which requested characters
// are rasterised.
//
// A dynamic font places each requested character (at a size and style) into its glyph texture.
// When a request does not fit, the texture is rebuilt at twice the size (from 256 up to 4096
// pixels square; at 4096 it is emptied and keeps only the request), which moves every glyph, and
// the process-wide rebuilt listeners hear of it after the request: texts using the font must
// then rebuild their meshes.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/engine/object.h"
#include "platform/render/shader.h"

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Font final : public Object {
public:
    static constexpr int kInitialTextureSize = 256;
    static constexpr int kMaxTextureSize = 4096;

    explicit Font(std::string name, int baseSize = 16, bool dynamic = true)
        : Object(std::move(name)), _baseSize(baseSize), _dynamic(dynamic) {}
    const char* TypeName() const override { return "Font"; }
    int baseSize() const { return _baseSize; }
    bool dynamic() const { return _dynamic; }

    Material* material() const { return _material.Get(); }
    void SetMaterial(Material* m) { _material = m; }

    // Makes sure the characters are in the glyph texture (size 0: the base size). A font that
    // is not dynamic has every glyph baked in and ignores requests.
    void RequestCharactersInTexture(std::u16string_view characters, int size = 0, FontStyle style = FontStyle::Normal);
    bool HasCharacterInTexture(char16_t c, int size = 0, FontStyle style = FontStyle::Normal) const;
    int textureSize() const { return _textureSize; }
    size_t glyphCount() const { return _glyphs.size(); }

    using RebuiltListener = std::function<void(Font*)>;
    static uint64_t AddTextureRebuiltListener(RebuiltListener listener);
    static void RemoveTextureRebuiltListener(uint64_t id);
    static size_t textureRebuiltListenerCount();

private:
    using Glyph = std::tuple<char16_t, int, int>;  // code unit, size, style
    int _baseSize;
    bool _dynamic;
    Ref<Material> _material;
    std::set<Glyph> _glyphs;
    int64_t _usedArea = 0;
    int _textureSize = kInitialTextureSize;

    static int64_t CellArea(int size) { return static_cast<int64_t>(size + 2) * (size + 2); }
};

}  // namespace engine
