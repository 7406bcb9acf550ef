// Layers by name. A scene object sits on one of 32 layers; cameras draw and raycasters hit the
// layers whose bits are set in their masks. The engine names five layers itself: 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; layers 3 and 6 to 31 are the game's
// to name.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kEverything = -1;
    static constexpr int kNothing = 0;

    // The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer; empty for an unnamed layer or one out of range.
    static std::string LayerToName(int layer);
    // The mask with the bits of the named layers; names of no layer add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names one of the game's layers (3, 6 to 31); false, changing nothing, for the engine's
    // own layers, a layer out of range, or a name that another layer already has.
    static bool SetLayerName(int layer, std::string name);
    // True when `mask` lets `layer` through.
    static constexpr bool Contains(int mask, int layer) {
        return layer >= 0 && layer < kLayerCount && ((static_cast<unsigned>(mask) >> layer) & 1u);
    }
};

}  // namespace engine
