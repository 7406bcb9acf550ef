/*
 * Collects fed input until the first Frame call of a frame, which turns it into the snapshot that
 * later calls in that frame return. Input fed after that call waits for the next frame. Input
 * hands out the source that was set, or an empty one.
 */
#include "platform/ui/input_source.h"

#include "platform/engine/time.h"

namespace engine::ui {

void SimulatedInput::Press(int id, Vector2 position) {
    Pointer& p = _pointers[id];
    p.position = position;
    p.down = true;
    p.pressed = true;
}

void SimulatedInput::MoveTo(int id, Vector2 position) { _pointers[id].position = position; }

void SimulatedInput::Release(int id) {
    Pointer& p = _pointers[id];
    p.down = false;
    p.released = true;
}

// A release that no snapshot has picked up yet is lost with the pointer.
void SimulatedInput::Remove(int id) { _pointers.erase(id); }

void SimulatedInput::Scroll(int id, Vector2 delta) { _pointers[id].scroll = _pointers[id].scroll + delta; }

const InputFrame& SimulatedInput::Frame() {
    int frame = Time::frameCount();
    if (frame == _frameNumber) return _frame;
    _frameNumber = frame;
    _frame = {};
    for (auto& [id, p] : _pointers) {
        _frame.pointers.push_back({id, p.position, p.pressed, p.released, p.down, p.scroll});
        // Edges and scroll last for one snapshot; position and down carry over.
        p.pressed = p.released = false;
        p.scroll = {};
    }
    _frame.navigation = _navigation;
    _frame.submit = _submit;
    _frame.cancel = _cancel;
    _frame.typed = std::move(_typed);
    _frame.keys = std::move(_keys);
    _submit = _cancel = false;
    // Moving from a string or vector leaves its value unspecified, so both are cleared.
    _typed.clear();
    _keys.clear();
    return _frame;
}

namespace {
struct NoInput final : InputSource {
    InputFrame frame;
    const InputFrame& Frame() override { return frame; }
};
InputSource*& Current() {
    static InputSource* current = nullptr;
    return current;
}
}  // namespace

void Input::SetSource(InputSource* source) { Current() = source; }

InputSource& Input::source() {
    static NoInput none;
    InputSource* s = Current();
    return s ? *s : none;
}

}  // namespace engine::ui
