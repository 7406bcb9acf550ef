/*
 * Keeps account of the glyphs in a dynamic font's texture by area, and tells listeners when the
 * texture is rebuilt. A request enters missing glyphs, adds their cells to the used area, and past
 * capacity grows the texture or starts over, then calls the listeners, which all fonts share.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <vector>

#include "platform/engine/log.h"

namespace engine {

namespace {
struct Listener {
    uint64_t id;
    Font::RebuiltListener fn;
};
std::vector<Listener>& Listeners() {
    static std::vector<Listener> l;
    return l;
}
uint64_t g_nextListener = 1;
}  // namespace

bool Font::HasCharacterInTexture(char16_t c, int size, FontStyle style) const {
    if (!_dynamic) return true;
    return _glyphs.count({c, size > 0 ? size : _baseSize, static_cast<int>(style)}) != 0;
}

void Font::RequestCharactersInTexture(std::u16string_view characters, int size, FontStyle style) {
    if (!_dynamic) return;
    if (size <= 0) size = _baseSize;
    std::vector<Glyph> missing;
    for (char16_t c : characters) {
        Glyph g{c, size, static_cast<int>(style)};
        if (!_glyphs.count(g)) {
            // Entered at once, so a repeated character is counted once: a wholly new "aab" adds
            // two glyphs, not three.
            _glyphs.insert(g);
            missing.push_back(g);
        }
    }
    if (missing.empty()) return;
    _usedArea += CellArea(size) * static_cast<int64_t>(missing.size());
    int64_t capacity = static_cast<int64_t>(_textureSize) * _textureSize;
    if (_usedArea <= capacity) return;
    // The texture is full: grow it, or at the largest size start over with this request alone.
    while (_usedArea > capacity && _textureSize < kMaxTextureSize) {
        // Doubling the side quadruples the capacity: going from 256 to 512 takes it from 65536 to
        // 262144.
        _textureSize *= 2;
        capacity = static_cast<int64_t>(_textureSize) * _textureSize;
    }
    if (_usedArea > capacity) {
        // Glyphs of earlier requests are dropped here; HasCharacterInTexture reports them missing
        // until they are requested again.
        _glyphs.clear();
        _usedArea = 0;
        for (char16_t c : characters) {
            Glyph g{c, size, static_cast<int>(style)};
            if (_glyphs.insert(g).second) _usedArea += CellArea(size);
        }
    }
    // Works on a copy because a listener may add or remove listeners; one added now waits for the
    // next rebuild.
    for (auto& l : std::vector(Listeners())) {
        // A listener that an earlier one removed is not called.
        bool present =
            std::any_of(Listeners().begin(), Listeners().end(), [&](const Listener& x) { return x.id == l.id; });
        if (!present) continue;
        RunGuarded([&] { l.fn(this); });
    }
}

uint64_t Font::AddTextureRebuiltListener(RebuiltListener listener) {
    Listeners().push_back({g_nextListener, std::move(listener)});
    return g_nextListener++;
}

void Font::RemoveTextureRebuiltListener(uint64_t id) {
    std::erase_if(Listeners(), [id](const Listener& l) { return l.id == id; });
}

size_t Font::textureRebuiltListenerCount() { return Listeners().size(); }

}  // namespace engine
