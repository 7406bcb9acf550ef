// Where the UI layer reads pointers and keys. The event system and the immediate-mode overlay
// read one snapshot per frame from the current source; a source hands out the same snapshot
// for the whole of a frame, so every reader in a frame sees the same presses.
//
// SimulatedInput is the source tests feed: what is fed between two frames shows in the next
// frame's snapshot. A press and a release fed before the same frame make one click in that frame.
// Pointers stay where they were left (like a mouse) until removed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine::ui {

struct PointerState {
    int id = 0;
    Vector2 position;
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool held = false;      // down at the end of the frame
    Vector2 scrollDelta;
};

enum class Key { Backspace, Delete, Left, Right, Up, Down, Home, End, Return, Escape, Tab };

struct InputFrame {
    std::vector<PointerState> pointers;
    Vector2 navigation;                   // the arrow keys' axes, each -1, 0 or 1
    bool submit = false, cancel = false;  // pressed this frame
    std::u16string typed;                 // characters typed this frame
    std::vector<Key> keys;                // keys pressed this frame, in order
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // The snapshot of the current frame.
    virtual const InputFrame& Frame() = 0;
};

class SimulatedInput final : public InputSource {
public:
    void Press(int id, Vector2 position);
    void MoveTo(int id, Vector2 position);
    void Release(int id);
    void Remove(int id);
    void Scroll(int id, Vector2 delta);
    // Held until changed.
    void SetNavigation(Vector2 axes) { _navigation = axes; }
    void PressSubmit() { _submit = true; }
    void PressCancel() { _cancel = true; }
    void Type(std::u16string_view chars) { _typed += chars; }
    void PressKey(Key k) { _keys.push_back(k); }

    const InputFrame& Frame() override;

private:
    struct Pointer {
        Vector2 position;
        bool down = false, pressed = false, released = false;
        Vector2 scroll;
    };
    std::map<int, Pointer> _pointers;
    Vector2 _navigation;
    bool _submit = false, _cancel = false;
    std::u16string _typed;
    std::vector<Key> _keys;
    InputFrame _frame;
    int _frameNumber = -1;
};

// The source the UI layer reads; none set means no devices (nothing is ever pressed).
class Input {
public:
    static void SetSource(InputSource* source);
    static InputSource& source();
};

}  // namespace engine::ui
