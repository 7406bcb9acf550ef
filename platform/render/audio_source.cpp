/*
 * Keeps enabled sources in one shared list, and an Update-phase hook advances each of them by the
 * unscaled frame time. Enabling lists a source and may start it; disabling unlists and resets it.
 * Play goes through PlayDelayed, and Advance uses up the delay before it moves the position.
 */
#include "platform/render/audio_source.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/shared_hook.h"

namespace engine {

namespace {
std::vector<Ref<AudioSource>>& Sources() {
    static std::vector<Ref<AudioSource>> list;
    return list;
}

void AudioPass() {
    float dt = Time::unscaledDeltaTime();
    for (auto& ref : std::vector(Sources()))
        if (AudioSource* s = ref.Get(); s && s->isActiveAndEnabled()) s->Advance(dt);
}

SharedHook& Hook() {
    static SharedHook hook(FramePhase::Update, AudioPass);
    return hook;
}
}  // namespace

void AudioSource::Register(bool on) { EnlistWithHook(Sources(), Hook(), _registered, this, on); }

void AudioSource::OnEnable() {
    Register(true);
    if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Register(false);
    Stop();
}

void AudioSource::OnObjectDestroyed() {
    Register(false);
    Behaviour::OnObjectDestroyed();
}

void AudioSource::SetVolume(float v) { _volume = std::clamp(v, 0.0f, 1.0f); }

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float delay) {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source: " +
                          (gameObject() ? gameObject()->name() : ToString()));
        return;
    }
    if (!_clip) {
        Debug::LogWarning("AudioSource.Play: no clip on " + gameObject()->name());
        return;
    }
    _playing = true;
    _paused = false;
    _delay = std::max(delay, 0.0f);
    _time = 0;
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _delay = 0;
    _time = 0;
}

void AudioSource::Advance(float seconds) {
    if (!_playing || _paused || seconds <= 0) return;
    if (_delay > 0) {
        _delay -= seconds;
        if (_delay > 0) return;
        // The rest of the frame goes to the clip: with 0.01 s of delay left and a 0.03 s frame,
        // _delay is -0.02 and the clip moves 0.02 s.
        seconds = -_delay;
        _delay = 0;
    }
    AudioClip* c = _clip.Get();
    float length = c ? c->length() : 0;
    _time += seconds;
    if (_time < length) return;
    // fmod carries the overshoot over, so a 2 s loop reaching 2.5 s goes on at 0.5 s; a missing or
    // zero-length clip stops even when looping.
    if (_loop && length > 0)
        _time = std::fmod(_time, length);
    else
        Stop();
}

}  // namespace engine
