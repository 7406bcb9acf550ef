// Animators play the states of an animator controller. Each state plays one clip; the animator
// tracks one layer (layer 0, "Base Layer"), its current state and the time into it, and a
// cross-fade to a next state. The player advances every enabled animator after the components'
// Update, by the frame's scaled time times the animator's speed; an animator whose culling mode
// is CullCompletely does not advance while none of the renderers on its object or below it is
// visible. Play and cross-fade requests take effect at once.
//
// States are named by hash (Animator::StringToHash of the state's name, or of "Base Layer."
// followed by it). The hash 0 (the hash of the empty name) means the current state.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/render/assets.h"

namespace engine {

// A controller based on another one whose clips are replaced by name. Its states are those of
// the base, taken when the base is set, with the replacements applied.
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    explicit AnimatorOverrideController(RuntimeAnimatorController* base = nullptr);
    const char* TypeName() const override { return "AnimatorOverrideController"; }

    RuntimeAnimatorController* runtimeAnimatorController() const { return _base.Get(); }
    void SetRuntimeAnimatorController(RuntimeAnimatorController* base);
    // The clip that replaces the base clip of that name; null when it is not replaced.
    AnimationClip* GetClip(std::string_view originalName) const;
    // Replaces every base clip of that name by `clip`; null puts the original back.
    void SetClip(std::string_view originalName, AnimationClip* clip);
    int overridesCount() const { return static_cast<int>(_overrides.size()); }

private:
    struct Override {
        std::string original;
        Ref<AnimationClip> clip;
    };
    Ref<RuntimeAnimatorController> _base;
    std::vector<Override> _overrides;
    void Rebuild();
};

struct AnimatorStateInfo {
    int fullPathHash = 0;   // hash of "Base Layer." + name
    int shortNameHash = 0;  // hash of the name
    // Time into the state in passes of its clip: 1.0 is the end of the first pass; it keeps
    // counting beyond 1 (a looping clip's passes, or time past the end).
    float normalizedTime = 0;
    float length = 0;  // seconds of one pass
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

class Animator : public Behaviour {
public:
    static constexpr float kNoStartTime = -std::numeric_limits<float>::infinity();
    static constexpr const char* kBaseLayer = "Base Layer";

    const char* TypeName() const override { return "Animator"; }

    // The engine's hash of a state name (CRC-32 of its bytes, as a signed number).
    static int StringToHash(std::string_view name);

    RuntimeAnimatorController* runtimeAnimatorController() const { return _controller.Get(); }
    // Sets the controller and starts its first state from the beginning.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    float speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s; }
    AnimatorCullingMode cullingMode() const { return _culling; }
    void SetCullingMode(AnimatorCullingMode m) { _culling = m; }
    int layerCount() const { return 1; }
    bool HasState(int layer, int stateHash) const;

    // Plays a state on a layer (-1: the layer that holds it). normalizedTime is the start as a
    // fraction of the clip; kNoStartTime keeps the time when the state is already playing and
    // starts from 0 otherwise. Unknown states and layers are logged and change nothing.
    void Play(int stateHash, int layer = -1, float normalizedTime = kNoStartTime);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoStartTime);
    // The same with the start in seconds.
    void PlayInFixedTime(int stateHash, int layer = -1, float fixedTime = kNoStartTime);
    // Fades from the current state to another over `duration` seconds (of animator time); the
    // next state starts at `fixedTimeOffset` seconds and becomes current when the fade ends.
    // normalizedTransitionTime starts the fade part of the way through. A duration of 0 or
    // less plays the state at once.
    void CrossFadeInFixedTime(int stateHash, float duration, int layer = -1, float fixedTimeOffset = 0,
                              float normalizedTransitionTime = 0);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being faded to; all zero outside a fade.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Advances by deltaTime × speed (the player calls it each frame).
    void Update(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnObjectDestroyed() override;

private:
    struct Playing {
        int state = -1;  // index into the controller's states; -1 none
        float time = 0;  // seconds into it
    };
    Ref<RuntimeAnimatorController> _controller;
    float _speed = 1;
    AnimatorCullingMode _culling = AnimatorCullingMode::AlwaysAnimate;
    Playing _current, _next;
    float _fadeDuration = 0, _fadeTime = 0;
    bool _registered = false;

    int FindState(int hash) const;
    bool CheckLayer(int layer) const;
    float ClipLength(int state) const;
    AnimatorStateInfo Info(const Playing& p) const;
    void Register(bool on);
    friend struct AnimatorPass;
};

}  // namespace engine
