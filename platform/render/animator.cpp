/*
 * Tracks which controller state an animator plays, for how long, and any fade to a next state; it
 * moves time on but applies no pose here. Enabled animators sit in a shared list that a hook in
 * the Update phase walks once per run. Play and cross-fade calls set the current and next state,
 * Update advances both, and the info getters derive lengths and normalized times on demand. States
 * are held as indexes into the controller's list, with -1 for none, so they are checked against
 * that list before use. An override controller supplies such a list by copying its base's states
 * with clips exchanged.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/renderer.h"
#include "platform/render/shared_hook.h"

namespace engine {

// --- override controller ---

AnimatorOverrideController::AnimatorOverrideController(RuntimeAnimatorController* base)
    : RuntimeAnimatorController("AnimatorOverrideController"), _base(base) {
    Rebuild();
}

void AnimatorOverrideController::SetRuntimeAnimatorController(RuntimeAnimatorController* base) {
    _base = base;
    Rebuild();
}

// Null means no override, or one whose clip is gone; in both cases Rebuild keeps the original
// clip.
AnimationClip* AnimatorOverrideController::GetClip(std::string_view originalName) const {
    for (auto& o : _overrides)
        if (o.original == originalName) return o.clip.Get();
    return nullptr;
}

void AnimatorOverrideController::SetClip(std::string_view originalName, AnimationClip* clip) {
    // Erasing first keeps at most one override per name, and makes a null clip the way to take an
    // override back.
    std::erase_if(_overrides, [&](const Override& o) { return o.original == originalName; });
    if (clip) _overrides.push_back({std::string(originalName), clip});
    Rebuild();
}

// Takes a snapshot of the base's states, so the base, its replacement and the overrides show up
// only after another call. The match is by the name of the clip, not of the state: one override
// replaces that clip in every state that uses it. A missing base leaves no states.
void AnimatorOverrideController::Rebuild() {
    states.clear();
    RuntimeAnimatorController* base = _base.Get();
    if (!base) return;
    for (const auto& s : base->states) {
        State copy = s;
        if (AnimationClip* original = s.clip.Get())
            if (AnimationClip* replacement = GetClip(original->name())) copy.clip = replacement;
        states.push_back(std::move(copy));
    }
}

// --- state info ---

bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// --- the animator ---

int Animator::StringToHash(std::string_view name) {
    // Byte table for the reflected CRC-32, built once at the first call; the loop below then
    // handles one byte per step instead of eight bits.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

struct AnimatorPass {
    static std::vector<Ref<Animator>>& List() {
        static std::vector<Ref<Animator>> list;
        return list;
    }
    static bool AnyRendererVisible(const Animator& a) {
        for (Renderer* r : a.gameObject()->GetComponentsInChildren<Renderer>())
            if (r->isVisible()) return true;
        return false;
    }
    static void Run() {
        float dt = Time::deltaTime();
        // Walks a copy, because an update may enable or disable animators and so change the list.
        // The references are resolved one by one, as an animator may be destroyed before its turn.
        for (auto& ref : std::vector(List())) {
            Animator* a = ref.Get();
            if (!a || !a->isActiveAndEnabled()) continue;
            // A culled animator gets no time at all, so it resumes where it stopped and does not
            // catch up.
            if (a->_culling == AnimatorCullingMode::CullCompletely && !AnyRendererVisible(*a)) continue;
            a->Update(dt);
        }
    }
    static SharedHook& Hook() {
        static SharedHook hook(FramePhase::Update, Run);
        return hook;
    }
};

void Animator::Register(bool on) { EnlistWithHook(AnimatorPass::List(), AnimatorPass::Hook(), _registered, this, on); }

void Animator::OnEnable() {
    // An animator starts over from its controller's first state whenever it is enabled.
    _next = {};
    _fadeDuration = _fadeTime = 0;
    _current = {(_controller && !_controller->states.empty()) ? 0 : -1, 0};
    Register(true);
}

void Animator::OnDisable() { Register(false); }

void Animator::OnObjectDestroyed() {
    Register(false);
    Behaviour::OnObjectDestroyed();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller) {
    _controller = controller;
    _next = {};
    _fadeDuration = _fadeTime = 0;
    // State 0 is the default state; without one, -1 makes Update and the info getters do nothing.
    _current = {(controller && !controller->states.empty()) ? 0 : -1, 0};
}

int Animator::FindState(int hash) const {
    RuntimeAnimatorController* c = _controller.Get();
    if (!c) return -1;
    // Hash 0 stands for the current state, which may itself be -1.
    if (hash == 0) return _current.state;
    std::string prefix = std::string(kBaseLayer) + ".";
    for (size_t i = 0; i < c->states.size(); ++i) {
        const std::string& n = c->states[i].name;
        // Accepts the bare name or the name with the layer prefix; the first state that matches
        // either wins.
        if (StringToHash(n) == hash || StringToHash(prefix + n) == hash) return static_cast<int>(i);
    }
    return -1;
}

bool Animator::HasState(int layer, int stateHash) const {
    // Hash 0 is excluded because FindState would answer it with the current state.
    return layer == 0 && stateHash != 0 && FindState(stateHash) >= 0;
}

bool Animator::CheckLayer(int layer) const {
    if (layer == -1 || layer == 0) return true;
    Debug::LogWarning("Animator: layer index " + std::to_string(layer) + " is out of bounds on " +
                      gameObject()->name());
    return false;
}

float Animator::ClipLength(int state) const {
    RuntimeAnimatorController* c = _controller.Get();
    if (!c || state < 0 || state >= static_cast<int>(c->states.size())) return 0;
    AnimationClip* clip = c->states[state].clip.Get();
    return clip ? clip->length() : 1.0f;  // a state without a clip lasts one second
}

void Animator::PlayInFixedTime(int stateHash, int layer, float fixedTime) {
    if (!CheckLayer(layer)) return;
    int state = FindState(stateHash);
    if (state < 0) {
        Debug::LogWarning("Animator.GotoState: State could not be found on " + gameObject()->name());
        return;
    }
    // Negative infinity means no time was asked for: the state already playing keeps its time, and
    // another one starts at 0. Any running fade is dropped either way.
    bool keep = std::isinf(fixedTime) && fixedTime < 0 && state == _current.state;
    float time = keep ? _current.time : (std::isinf(fixedTime) ? 0.0f : std::max(fixedTime, 0.0f));
    _current = {state, time};
    _next = {};
    _fadeDuration = _fadeTime = 0;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    // Infinity is passed on unscaled, since multiplied by a clip length of 0 it would become NaN
    // and lose its meaning.
    if (std::isinf(normalizedTime)) {
        PlayInFixedTime(stateHash, layer, normalizedTime);
        return;
    }
    int state = FindState(stateHash);
    // Turns a fraction into seconds: 0.5 of a 4 second clip starts at 2. An unknown state has
    // length 0 here and is reported by the call itself.
    PlayInFixedTime(stateHash, layer, normalizedTime * ClipLength(state));
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::CrossFadeInFixedTime(int stateHash, float duration, int layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
    if (duration <= 0) {
        PlayInFixedTime(stateHash, layer, fixedTimeOffset);
        return;
    }
    if (!CheckLayer(layer)) return;
    int state = FindState(stateHash);
    if (state < 0) {
        Debug::LogWarning("Animator.CrossFade: State could not be found on " + gameObject()->name());
        return;
    }
    // With nothing playing there is nothing to fade from, so the state starts at once.
    if (_current.state < 0) {
        _current = {state, std::max(fixedTimeOffset, 0.0f)};
        return;
    }
    _next = {state, std::max(fixedTimeOffset, 0.0f)};
    _fadeDuration = duration;
    // A transition time of 0.25 with a duration of 2 starts the fade 0.5 seconds in.
    _fadeTime = std::clamp(normalizedTransitionTime, 0.0f, 1.0f) * duration;
}

void Animator::Update(float deltaTime) {
    if (_current.state < 0) return;
    float step = deltaTime * _speed;
    // Time is not wrapped at the clip's end, so it can grow past the length; only running
    // backwards is stopped, at 0.
    _current.time = std::max(_current.time + step, 0.0f);
    if (_next.state >= 0) {
        _next.time = std::max(_next.time + step, 0.0f);
        // The absolute step lets a fade finish at negative speed too, while a speed of 0 holds it.
        // With a duration of 0.5 and steps of 0.2, the fade reaches 0.6 on the third update, and
        // the next state takes over with the time it has already played.
        _fadeTime += std::fabs(step);
        if (_fadeTime >= _fadeDuration) {
            _current = _next;
            _next = {};
            _fadeDuration = _fadeTime = 0;
        }
    }
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    AnimatorStateInfo info;
    RuntimeAnimatorController* c = _controller.Get();
    // The index may be older than the controller's present list, which can have shrunk or gone;
    // the default info is returned then.
    if (!c || p.state < 0 || p.state >= static_cast<int>(c->states.size())) return info;
    const auto& s = c->states[p.state];
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(std::string(kBaseLayer) + "." + s.name);
    info.length = ClipLength(p.state);
    // A clip of no length is over as soon as it has been played at all.
    info.normalizedTime = info.length > 0 ? p.time / info.length : (p.time > 0 ? 1.0f : 0.0f);
    info.speed = _speed;
    AnimationClip* clip = s.clip.Get();
    info.loop = clip && clip->isLooping();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return layer == 0 ? Info(_current) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    // Outside a fade the next state is -1, so this gives the default info.
    return layer == 0 ? Info(_next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && _next.state >= 0; }

}  // namespace engine
