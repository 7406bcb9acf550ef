/*
 * Keeps the list of top-level tweens and advances them once a frame. Add() makes sure that a
 * hidden driver object exists; while enabled, the driver claims the frame hook that calls
 * Update(). Killing marks tweens dead but leaves them in the list until the next Update() sweeps
 * it, so the counts filter by state.
 */
#include "platform/tween/tween_manager.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/render/shared_hook.h"
#include "platform/tween/tween.h"

namespace engine::tween {

namespace {
struct State {
    std::vector<std::shared_ptr<Tween>> tweens;
    Ease defaultEase = Ease::OutQuad;
    bool defaultAutoKill = true;
    Ref<GameObject> driver;
};
State& S() {
    static State s;
    return s;
}

SharedHook& Hook() {
    static SharedHook hook(FramePhase::Tweens,
                           [] { TweenManager::Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
    return hook;
}

// The hidden object that carries the library through the frames.
class TweenDriver final : public MonoBehaviour {
public:
    const char* TypeName() const override { return "TweenDriver"; }

protected:
    void OnEnable() override { _claim.Set(true); }
    void OnDisable() override { _claim.Set(false); }
    void OnDestroy() override {
        _claim.Set(false);
        TweenManager::Clear();
    }

private:
    HookClaim _claim{Hook()};
};

// The reference reads as null once the driver is destroyed, so the first Add() after a reset makes
// a new one.
void EnsureDriver() {
    auto& s = S();
    if (s.driver) return;
    GameObject* go = GameObject::Create("[Tween]");
    go->SetDontDestroyOnLoad(true);
    go->AddComponent<TweenDriver>();
    s.driver = go;
}
}  // namespace

void TweenManager::Add(std::shared_ptr<Tween> t) {
    EnsureDriver();
    S().tweens.push_back(std::move(t));
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    auto& list = S().tweens;
    // Tweens made during the update wait for the next frame.
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        // The copy keeps the tween alive while its callbacks run, as they may grow the list and
        // move its storage, or clear it, which is why the loop also checks the current size.
        std::shared_ptr<Tween> t = list[i];
        t->Advance(scaledDelta, unscaledDelta);
    }
    std::erase_if(list, [](const std::shared_ptr<Tween>& t) { return !t->IsActive() || t->IsNested(); });
}

namespace {
template <class P>
int KillWhere(P pred, bool complete) {
    int n = 0;
    // Walks a copy of the list, because OnComplete and OnKill may add tweens.
    for (auto& t : std::vector(S().tweens))
        if (t->IsActive() && !t->IsNested() && pred(*t)) {
            t->Kill(complete);
            ++n;
        }
    return n;
}
}  // namespace

int TweenManager::KillAll(bool complete) {
    return KillWhere([](const Tween&) { return true; }, complete);
}

int TweenManager::Kill(const Object* target, bool complete) {
    // Without the null test, a null target would match every unbound tween, since target() is null
    // for those too.
    return KillWhere([target](const Tween& t) { return target && t.target() == target; }, complete);
}

int TweenManager::Kill(const std::string& id, bool complete) {
    return KillWhere([&id](const Tween& t) { return t.id() == id; }, complete);
}

int TweenManager::TotalActiveTweens() {
    return static_cast<int>(std::count_if(S().tweens.begin(), S().tweens.end(),
                                          [](const auto& t) { return t->IsActive() && !t->IsNested(); }));
}

int TweenManager::TotalPlayingTweens() {
    return static_cast<int>(std::count_if(S().tweens.begin(), S().tweens.end(),
                                          [](const auto& t) { return t->IsPlaying() && !t->IsNested(); }));
}

Ease TweenManager::defaultEase() { return S().defaultEase; }
// Tweens read the default when they are built, so a change leaves existing ones as they are. Unset
// is replaced, as SetEase(Ease::Unset) resolves to this value.
void TweenManager::SetDefaultEase(Ease e) { S().defaultEase = e == Ease::Unset ? Ease::OutQuad : e; }
bool TweenManager::defaultAutoKill() { return S().defaultAutoKill; }
void TweenManager::SetDefaultAutoKill(bool v) { S().defaultAutoKill = v; }

// The tweens are dropped, not killed: one still held elsewhere goes on reporting itself active,
// but gets no more updates.
void TweenManager::Clear() { S().tweens.clear(); }

}  // namespace engine::tween
