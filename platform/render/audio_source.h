// Audio sources play a clip. There is no sound device: a source keeps the play position that a
// device would have, advanced by the player after the components' Update in real (unscaled)
// time, as audio does not slow down with the game's time scale. A clip that is not looping stops
// at its end.
#pragma once

#include "platform/engine/component.h"
#include "platform/render/assets.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    const char* TypeName() const override { return "AudioSource"; }

    AudioClip* clip() const { return _clip.Get(); }
    void SetClip(AudioClip* clip) { _clip = clip; }
    bool loop() const { return _loop; }
    void SetLoop(bool v) { _loop = v; }
    float volume() const { return _volume; }
    void SetVolume(float v);  // clamped to [0, 1]
    bool mute() const { return _mute; }
    void SetMute(bool v) { _mute = v; }
    // Plays when the source is enabled on an active object.
    bool playOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool v) { _playOnAwake = v; }

    // Playing, or waiting out the delay of PlayDelayed, and not paused.
    bool isPlaying() const { return _playing && !_paused; }
    // Seconds into the clip.
    float time() const { return _time; }

    // From the start. A source that is disabled, or has no clip, logs a warning and stays quiet.
    void Play();
    void PlayDelayed(float delay);
    void Stop();
    void Pause() { _paused = true; }
    void UnPause() { _paused = false; }

    // Advances by `seconds` (the player calls it each frame).
    void Advance(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnObjectDestroyed() override;

private:
    Ref<AudioClip> _clip;
    bool _loop = false, _mute = false, _playOnAwake = true;
    float _volume = 1;
    bool _playing = false, _paused = false;
    float _delay = 0, _time = 0;
    bool _registered = false;
    void Register(bool on);
};

}  // namespace engine
