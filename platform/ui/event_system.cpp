/*
 * Runs the UI input of a frame: the Input-phase hook picks the first active event system, which
 * hands the frame to the first active input module on its own object. The standalone module keeps
 * one PointerEventData per pointer id between frames, and its press, hover and drag steps pass
 * state to each other through that record, so their order matters. The selected object gets its
 * update event before the pointers are handled, and its move, submit and cancel events after them.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/render/shared_hook.h"
#include "platform/ui/execute_events.h"
#include "platform/ui/raycaster.h"

namespace engine::ui {

// --- event data ---

bool RaycastResult::isValid() const { return module.Get() != nullptr && gameObject.Get() != nullptr; }

BaseInputModule* BaseEventData::currentInputModule() const {
    return _eventSystem ? _eventSystem->currentInputModule() : nullptr;
}

GameObject* BaseEventData::selectedObject() const {
    return _eventSystem ? _eventSystem->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* go) {
    if (_eventSystem) _eventSystem->SetSelectedGameObject(go, this);
}

void PointerEventData::SetPointerPress(GameObject* go) {
    // Setting the same object again must not touch lastPress. A drag that has lost its press calls
    // this with null on every move, which would otherwise wipe the remembered press.
    if (_pointerPress.Get() == go) return;
    _lastPress = _pointerPress;
    _pointerPress = go;
}

Camera* PointerEventData::enterEventCamera() const {
    BaseRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

// Uses the raycaster hit at press time, so a drag keeps to the canvas it started on even while the
// pointer is over another one.
Camera* PointerEventData::pressEventCamera() const {
    BaseRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

// --- event system ---

namespace {
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> list;
    return list;
}

void InputPass() {
    if (EventSystem* es = EventSystem::current()) es->Process();
}

SharedHook& Hook() {
    static SharedHook hook(FramePhase::Input, InputPass);
    return hook;
}
}  // namespace

// Searches on each call instead of caching, so when the first system in the list turns inactive
// the next active one takes over.
EventSystem* EventSystem::current() {
    for (auto& r : Systems())
        if (EventSystem* es = r.Get(); es && es->IsActive()) return es;
    return nullptr;
}

void EventSystem::Register(bool on) { EnlistWithHook(Systems(), Hook(), _registered, this, on); }

void EventSystem::OnEnable() { Register(true); }
void EventSystem::OnDisable() { Register(false); }
void EventSystem::OnDestroy() { Register(false); }

BaseInputModule* EventSystem::currentInputModule() const {
    for (auto* m : gameObject()->GetComponents<BaseInputModule>())
        if (m->IsActive()) return m;
    return nullptr;
}

// The old object hears deselect while it is still the selected one, then the selection changes,
// then the new object hears select. Null only clears, since Execute does nothing on a null target.
void EventSystem::SetSelectedGameObject(GameObject* go, BaseEventData* data) {
    // A handler that selects another object from inside OnDeselect or OnSelect ends up here: the
    // request is logged and dropped, so selections cannot nest.
    if (_selecting) {
        Debug::LogError("Attempting to select " + (go ? go->name() : std::string("nothing")) +
                        " while already selecting an object.");
        return;
    }
    if (go == _selected.Get()) return;
    _selecting = true;
    BaseEventData fallback(this);
    BaseEventData& d = data ? *data : fallback;
    ExecuteEvents::Execute<IDeselectHandler>(_selected.Get(), d);
    _selected = go;
    ExecuteEvents::Execute<ISelectHandler>(go, d);
    _selecting = false;
}

// The first difference decides. Between two raycasters a higher camera depth wins, if both have a
// camera, then the higher sort and render priorities; a hit on a depth 1 camera thus precedes a
// nearer one at depth 0. Drawing depth counts only under a shared root raycaster; other hits fall
// through to distance and index.
bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    if (ma != mb && ma && mb) {
        Camera* ca = ma->eventCamera();
        Camera* cb = mb->eventCamera();
        if (ca && cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth();
        if (ma->sortOrderPriority() != mb->sortOrderPriority())
            return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth && ma && mb && ma->rootRaycaster() == mb->rootRaycaster()) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    for (BaseRaycaster* r : BaseRaycaster::all()) r->Raycast(eventData, results);
    std::stable_sort(results.begin(), results.end(), RaycastComparer);
}

std::vector<RaycastResult> EventSystem::RaycastAll(const PointerEventData& eventData) const {
    std::vector<RaycastResult> results;
    RaycastAll(eventData, results);
    return results;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    BaseInputModule* m = currentInputModule();
    return m && m->IsPointerOverGameObject(pointerId);
}

void EventSystem::Process() {
    if (BaseInputModule* m = currentInputModule()) m->Process();
}

// --- input modules ---

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    // Skips results without an object. The empty result stands for "over nothing", and its null
    // object becomes the target of the later steps.
    for (const auto& r : results)
        if (r.gameObject) return r;
    return {};
}

// Moving from a label in button A to button B on the same panel sends exit to the label and A,
// then enter to B; the panel, as common ancestor, hears nothing. A null target sends exit to
// everything in hovered. Staying on the same object sends nothing.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* target) {
    GameObject* entered = data.pointerEnter.Get();
    if (!target || !entered) {
        for (auto& h : std::vector(data.hovered)) ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), data);
        data.hovered.clear();
        if (!target) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (entered == target) return;
    // The common ancestor: the first of the new target's chain that the old one is below.
    GameObject* common = nullptr;
    if (entered)
        for (Transform* t = target->transform(); t && !common; t = t->parent())
            if (entered->transform()->IsChildOf(t)) common = t->gameObject();
    if (entered) {
        for (Transform* t = entered->transform(); t; t = t->parent()) {
            if (common && t == common->transform()) break;
            ExecuteEvents::Execute<IPointerExitHandler>(t->gameObject(), data);
            std::erase_if(data.hovered, [t](const Ref<GameObject>& g) { return !g || g.Get() == t->gameObject(); });
        }
    }
    data.pointerEnter = target;
    for (Transform* t = target->transform(); t && t->gameObject() != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(t->gameObject(), data);
        data.hovered.push_back(t->gameObject());
    }
}

PointerEventData* StandaloneInputModule::GetPointerData(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : it->second.get();
}

// Reads what the last processing left in pointerEnter and makes no raycast of its own.
bool StandaloneInputModule::IsPointerOverGameObject(int pointerId) const {
    for (auto& [id, d] : _pointers)
        if ((pointerId == -1 || id == pointerId) && d->pointerEnter) return true;
    return false;
}

void StandaloneInputModule::Process() {
    EventSystem* es = eventSystem();
    if (!es) return;
    const InputFrame& frame = input().Frame();
    // Runs before the pointers, so it reaches the object selected at the start of the frame, not
    // one that a press is about to select. A handler that uses the event suppresses move, submit
    // and cancel for this frame.
    bool used = SendUpdateEventToSelectedObject();
    // Pointers that left the source leave their targets.
    for (auto it = _pointers.begin(); it != _pointers.end();) {
        bool present = std::any_of(frame.pointers.begin(), frame.pointers.end(),
                                   [&](const PointerState& p) { return p.id == it->first; });
        if (present) {
            ++it;
            continue;
        }
        // Exits must go out before the erase, because the record that lists the hovered objects is
        // freed with its entry.
        HandlePointerExitAndEnter(*it->second, nullptr);
        it = _pointers.erase(it);
    }
    for (const PointerState& p : frame.pointers) {
        auto& slot = _pointers[p.id];
        if (!slot) {
            slot = std::make_unique<PointerEventData>(es);
            slot->pointerId = p.id;
            // Makes the first delta zero, so a pointer that appears in mid-screen does not seem to
            // have jumped there.
            slot->position = p.position;
        }
        ProcessPointer(p, *slot);
    }
    if (es->sendNavigationEvents()) {
        if (!used) used = SendMoveEventToSelectedObject(frame.navigation);
        if (!used) SendSubmitEventToSelectedObject(frame);
    }
}

void StandaloneInputModule::ProcessPointer(const PointerState& state, PointerEventData& data) {
    data.Reset();
    if (state.pressed) {
        data.delta = {};
    } else {
        data.delta = state.position - data.position;
    }
    data.position = state.position;
    data.scrollDelta = state.scrollDelta;
    data.button = InputButton::Left;
    std::vector<RaycastResult> hits;
    eventSystem()->RaycastAll(data, hits);
    data.pointerCurrentRaycast = FindFirstRaycast(hits);

    // Press comes first because the drag step depends on it: a press zeroes the delta, so no drag
    // starts in that frame, and a release has already cleared pointerDrag.
    ProcessPress(data, state.pressed, state.released);
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(data);
    if (data.IsScrolling()) {
        GameObject* target =
            ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.gameObject.Get());
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(target, data);
    }
}

void StandaloneInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data) {
    // Searches upwards, so pressing a label inside the selected button keeps the selection. A
    // press on empty space yields null and clears it. Nothing new is selected here.
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    EventSystem* es = eventSystem();
    if (selectHandler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, &data);
}

// When a press and a release arrive in the same frame both blocks run, press first, so a quick tap
// still gives down, up and click.
void StandaloneInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = {};
        data.dragging = false;
        // Restored before the handlers run, so an InitializePotentialDrag handler that turns it
        // off does so for this press only.
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(over, data);
        if (data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);
        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, data);
        GameObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        if (!newPressed) newPressed = newClick;
        float now = Time::unscaledTime();
        // The last release moved its press target to lastPress, which reveals repeated presses on
        // one object. Presses at 1.0 s and 1.2 s count 1 and 2; one at 1.6 s comes 0.4 s after the
        // last and starts again at 1.
        if (newPressed && newPressed == data.lastPress()) {
            data.clickCount = now - data.clickTime < 0.3f ? data.clickCount + 1 : 1;
        } else {
            data.clickCount = 1;
        }
        data.SetPointerPress(newPressed);
        data.rawPointerPress = over;
        data.pointerClick = newClick;
        data.clickTime = now;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (data.pointerDrag) ExecuteEvents::Execute<IInitializePotentialDragHandler>(data.pointerDrag.Get(), data);
    }
    if (released) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress(), data);
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // The click target is looked up again from what is under the pointer now, so moving
        // between children of one button still clicks.
        if (data.pointerClick && data.pointerClick.Get() == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(data.pointerClick.Get(), data);
        // Drop precedes end drag and the clearing of pointerDrag, so the receiver can still read
        // what is being dropped.
        if (data.pointerDrag && data.dragging) ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, data);
        data.eligibleForClick = false;
        data.SetPointerPress(nullptr);
        data.rawPointerPress = nullptr;
        data.pointerClick = nullptr;
        if (data.pointerDrag && data.dragging) ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), data);
        data.dragging = false;
        data.pointerDrag = nullptr;
        if (over != data.pointerEnter.Get()) {
            // Leaves everything and enters anew, so ancestors shared by the old and new objects
            // also hear exit and enter, unlike in a plain move.
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, over);
        }
    }
}

void StandaloneInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag) return;
    if (!data.dragging) {
        Vector2 d = data.pressPosition - data.position;
        float threshold = static_cast<float>(eventSystem()->pixelDragThreshold());
        // Compares squared lengths, measured from the press position and not from the last frame.
        // With the default 10 pixels, an offset of (6, 8) gives 100 and starts the drag; (6, 7)
        // gives 85 and does not.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.Get(), data);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // A drag that another object takes cancels the press: no click follows.
    if (data.pointerPress() != data.pointerDrag.Get()) {
        // Later moves come through here with a null press target, which receives nothing, so
        // pointer up is sent once.
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress(), data);
        data.eligibleForClick = false;
        data.SetPointerPress(nullptr);
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), data);
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    GameObject* selected = es->currentSelectedGameObject();
    if (!selected) return false;
    BaseEventData data(es);
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data);
    return data.used();
}

bool StandaloneInputModule::SendMoveEventToSelectedObject(Vector2 move) {
    float now = Time::unscaledTime();
    // Letting go ends the repeat but keeps the time of the last move, so a new push within the
    // repeat interval is still held back.
    if (std::fabs(move.x) < 1e-6f && std::fabs(move.y) < 1e-6f) {
        _consecutiveMoves = 0;
        return false;
    }
    bool similar = move.x * _lastMove.x + move.y * _lastMove.y > 0;
    // The same direction held repeats after the delay, then at the repeat rate.
    if (similar && _consecutiveMoves == 1) {
        if (now <= _prevActionTime + _repeatDelay) return false;
    } else if (now <= _prevActionTime + 1.0f / _actionsPerSecond) {
        return false;
    }
    AxisEventData data(eventSystem());
    data.moveVector = move;
    // Shorter vectors have no direction: (0.4, 0.4) gives 0.32, below 0.36. Equal axes count as
    // vertical, so (0.7, 0.7) is Up.
    constexpr float kDeadZone = 0.6f;
    if (move.x * move.x + move.y * move.y < kDeadZone * kDeadZone)
        data.moveDir = MoveDirection::None;
    else if (std::fabs(move.x) > std::fabs(move.y))
        data.moveDir = move.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    else
        data.moveDir = move.y > 0 ? MoveDirection::Up : MoveDirection::Down;
    if (data.moveDir == MoveDirection::None) {
        _consecutiveMoves = 0;
        return false;
    }
    ExecuteEvents::Execute<IMoveHandler>(eventSystem()->currentSelectedGameObject(), data);
    // A turn restarts the count, so the new direction waits out the long delay again. Held from
    // time 0 with the defaults, moves go out at 0, just after 0.5 s, then about every 0.1 s.
    if (!similar) _consecutiveMoves = 0;
    ++_consecutiveMoves;
    _prevActionTime = now;
    _lastMove = move;
    return data.used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject(const InputFrame& frame) {
    GameObject* selected = eventSystem()->currentSelectedGameObject();
    if (!selected) return false;
    BaseEventData data(eventSystem());
    // Both events can go out in one frame, and cancel still goes to the object selected on entry
    // if the submit handler changes the selection.
    if (frame.submit) ExecuteEvents::Execute<ISubmitHandler>(selected, data);
    if (frame.cancel) ExecuteEvents::Execute<ICancelHandler>(selected, data);
    return data.used();
}

}  // namespace engine::ui
