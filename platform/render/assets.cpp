#include "render/assets.h"

namespace engine {

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    for (const auto& s : states)
        if (auto* c = s.clip.Get()) out.push_back(c);
    return out;
}

}  // namespace engine
