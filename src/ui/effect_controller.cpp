/*
 * Awake fills two lists once, and the playback calls then walk them, testing each reference
 * because its component may have been destroyed since.
 */
#include "ui/effect_controller.h"

#include "platform/engine/game_object.h"

void EffectController::Awake() {
    for (auto* a : gameObject()->GetComponentsInChildren<engine::Animator>()) _animators.emplace_back(a);
    for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) _particleSystems.emplace_back(p);
}

void EffectController::SetSpeed(float speed) {
    for (auto& ref : _animators)
        if (engine::Animator* a = ref.Get()) a->SetSpeed(speed);
}

void EffectController::StopParticle() {
    SetSpeed(0);
    for (auto& ref : _particleSystems)
        if (engine::ParticleSystem* p = ref.Get()) p->Stop();
}

void EffectController::PauseParticle() {
    SetSpeed(0);
    for (auto& ref : _particleSystems)
        if (engine::ParticleSystem* p = ref.Get()) p->Pause();
}

void EffectController::PlayParticle() {
    // Undoes the zero speed left by a stop or pause; without it the animators would stay frozen
    // while the particles run.
    SetSpeed(1);
    for (auto& ref : _particleSystems)
        if (engine::ParticleSystem* p = ref.Get()) p->Play();
}

void EffectController::ReplayParticle() {
    // The hash of the empty name stands for the state the animator is in.
    const int current = engine::Animator::StringToHash("");
    for (auto& ref : _animators) {
        engine::Animator* a = ref.Get();
        // A skipped animator keeps its speed too, so one that was paused stays at 0 until
        // PlayParticle or a later replay reaches it.
        if (!a || !a->gameObject()->activeSelf() || !a->gameObject()->activeInHierarchy()) continue;
        a->PlayInFixedTime(current, 0, 0.0f);
        a->SetSpeed(1);
    }
    for (auto& ref : _particleSystems)
        if (engine::ParticleSystem* p = ref.Get()) {
            // The rewind comes first so that Play starts from time 0 instead of resuming where a
            // pause left the system.
            p->Simulate(0, true, true);
            p->Play();
        }
}
