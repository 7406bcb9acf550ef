// The player: runs frames. One frame is, in this fixed order (tests rely on it):
//
//   1. Messages    the engine log reaches its subscribers, then the platform's text messages
//                  reach their scene objects, then the Messages hooks (the web client pump,
//                  the asset loader's pump)
//   2. Input       the Input hooks (the event system)
//   3. Update      Start of components not yet started, then Update of every component
//   4. Tasks       the per-frame task pass
//   5. Invokes     timed repeating calls of component operations
//   6. Tweens      the Tweens hooks
//   7. LateUpdate  LateUpdate of every component
//   8. Layout      canvas and layout rebuild hooks
//   9. Render      render-callback hooks
//  10. Gui         the immediate-mode overlay: OnGUI of every component, then the Gui hooks
//  11. EndOfFrame  tasks waiting for the end of the frame
//  12. Destroy     deferred destroys
//
// Components are visited in the order they were added. A component added during a frame
// gets its Start and first Update in the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class FramePhase {
    Messages,
    Input,
    Update,
    Tasks,
    Invokes,
    Tweens,
    LateUpdate,
    Layout,
    Render,
    Gui,
    EndOfFrame,
    Destroy
};

class Player {
public:
    // The player of the current instance set (instance_set.h), made on first use.
    static Player& Instance();
    // When its instance set begins to close, before anything of the set goes, the player ends
    // its scene: every object destroyed and every task stopped (the quit path without its
    // notices). Its hooks go with the player.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One frame, as above. Reads the clock once at its start.
    void RunFrame();
    // Runs frames until the application quits or `maxFrames` frames have run (-1: no limit),
    // pacing them to the target frame rate with the real clock; then the quit path. Returns
    // the number of frames run.
    int Run(int maxFrames = -1);
    // The quit path: OnApplicationQuit of every component, then every object destroyed.
    void Shutdown();
    bool HasShutDown() const { return _shutDown; }

    using HookId = uint64_t;
    // Work of another engine facility in a phase, run in registration order after the
    // phase's own work. Ids are never reused, not even by another player.
    HookId AddHook(FramePhase phase, std::function<void()> fn);
    void RemoveHook(HookId id);
    // False once the hook was removed, or when it belongs to a player that has ended.
    bool HasHook(HookId id) const;

    // Application notices, delivered to every active component at once.
    void SetPaused(bool paused);
    void SetFocus(bool focus);

private:
    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };
    Player();
    void RunHooks(FramePhase phase);
    void EndScene();

    bool _shutDown = false;
    std::vector<Hook> _hooks;
};

// Text messages to scene objects by name, from any thread (the Android activity's messages).
// They are delivered at the start of the next frame to every component of the first active
// scene object of that name.
class PlatformMessages {
public:
    static void Send(std::string objectName, std::string method, std::string argument);
    static void DeliverPending();
};

}  // namespace engine
