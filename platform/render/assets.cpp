/*
 * Empties a mesh's lists and collects a controller's clips, leaving out null ones but keeping
 * repeats of shared clips.
 */
#include "platform/render/assets.h"

namespace engine {

void Mesh::Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
}

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    for (const auto& s : states)
        if (auto* c = s.clip.Get()) out.push_back(c);
    return out;
}

}  // namespace engine
