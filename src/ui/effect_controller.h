// Stops, pauses, plays or restarts every animator and particle system of an effect: those on
// its object and below it that are on active objects when the component wakes. Later additions
// are not seen; ones destroyed since are skipped.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"

class EffectController : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "EffectController"; }

    // Animators stand still (speed 0); particle systems stop emitting.
    void StopParticle();
    // Animators stand still; particle systems pause where they are.
    void PauseParticle();
    // Animators run at speed 1; particle systems play (resuming paused ones).
    void PlayParticle();
    // Animators on active objects restart their current state from time 0 at speed 1 (those on
    // inactive objects are left as they are); particle systems rewind and play.
    void ReplayParticle();

    size_t animatorCount() const { return _animators.size(); }
    size_t particleSystemCount() const { return _particleSystems.size(); }

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<engine::Animator>> _animators;
    std::vector<engine::Ref<engine::ParticleSystem>> _particleSystems;

    void SetSpeed(float speed);
};
