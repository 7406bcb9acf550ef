// A player hook shared by the components of one engine facility (cameras, animators, canvases,
// the event system). It is installed while at least one holder holds it and removed when the
// last one lets go. Components hold it while they are enabled, so a scene without cameras runs
// no render pass, and the player's end, which destroys every object before its hooks go, leaves
// no hook behind.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/player.h"

namespace engine {

class SharedHook {
public:
    SharedHook(FramePhase phase, std::function<void()> fn) : _phase(phase), _fn(std::move(fn)) {}
    SharedHook(const SharedHook&) = delete;
    SharedHook& operator=(const SharedHook&) = delete;

    void Acquire();
    void Release();
    int holders() const { return _holders; }

private:
    FramePhase _phase;
    std::function<void()> _fn;
    int _holders = 0;
    Player::HookId _id = 0;
};

// One holder's claim on a shared hook; Set(false) and destruction let go. A holder that is
// already in the state asked for changes nothing, so enable and disable may repeat.
class HookClaim {
public:
    explicit HookClaim(SharedHook& hook) : _hook(&hook) {}
    ~HookClaim() { Set(false); }
    HookClaim(const HookClaim&) = delete;
    HookClaim& operator=(const HookClaim&) = delete;
    void Set(bool held) {
        if (held == _held) return;
        _held = held;
        if (held)
            _hook->Acquire();
        else
            _hook->Release();
    }
    bool held() const { return _held; }

private:
    SharedHook* _hook;
    bool _held = false;
};

// Puts `self` in its facility's `list` of live components (`on`) or takes it out, and holds the
// facility's hook while it is in. `registered` is the component's own flag: asking again for the
// state it is in changes nothing, so enable, disable and destroy may each ask. Dead handles are
// swept from the list on every change.
template <class T>
void EnlistWithHook(std::vector<Ref<T>>& list, SharedHook& hook, bool& registered, T* self, bool on) {
    if (on == registered) return;
    registered = on;
    std::erase_if(list, [self](const Ref<T>& r) { return !r || r.Get() == self; });
    if (on) {
        list.push_back(self);
        hook.Acquire();
    } else {
        hook.Release();
    }
}

}  // namespace engine
