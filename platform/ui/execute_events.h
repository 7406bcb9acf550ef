// Running UI events on scene objects. An event of a kind runs on every component of the target
// that takes that kind and is active (a behaviour must be active and enabled), in component order;
// an exception from one handler is logged and the others still run. Targets are found by walking
// up the hierarchy from the object hit.
#pragma once

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/ui/event_interfaces.h"

namespace engine::ui {

namespace ExecuteEvents {

template <class H>
using EventFunction = void (*)(H*, BaseEventData&);

// The components of `go` that take events of kind H now.
template <class H>
std::vector<H*> Handlers(GameObject* go) {
    std::vector<H*> out;
    if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return out;
    for (auto& c : go->components()) {
        if (c->IsDestroyed()) continue;
        auto* h = dynamic_cast<H*>(c.get());
        if (!h) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        out.push_back(h);
    }
    return out;
}

template <class H>
bool CanHandleEvent(GameObject* go) {
    return !Handlers<H>(go).empty();
}

// Runs `fn` on every handler of kind H on `target`; false when it has none.
template <class H>
bool Execute(GameObject* target, BaseEventData& data, EventFunction<H> fn) {
    auto handlers = Handlers<H>(target);
    for (H* h : handlers) {
        try {
            fn(h, data);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    return !handlers.empty();
}

template <class H>
bool Execute(GameObject* target, BaseEventData& data) {
    return Execute<H>(target, data, &H::Invoke);
}

// The first object at or above `root` that takes events of kind H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* root) {
    for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
        if (CanHandleEvent<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Runs the event on the first object at or above `root` that takes it; that object, or null.
template <class H>
GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventFunction<H> fn = &H::Invoke) {
    GameObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, data, fn);
    return target;
}

inline constexpr EventFunction<IPointerEnterHandler> pointerEnterHandler = &IPointerEnterHandler::Invoke;
inline constexpr EventFunction<IPointerExitHandler> pointerExitHandler = &IPointerExitHandler::Invoke;
inline constexpr EventFunction<IPointerDownHandler> pointerDownHandler = &IPointerDownHandler::Invoke;
inline constexpr EventFunction<IPointerUpHandler> pointerUpHandler = &IPointerUpHandler::Invoke;
inline constexpr EventFunction<IPointerClickHandler> pointerClickHandler = &IPointerClickHandler::Invoke;
inline constexpr EventFunction<IInitializePotentialDragHandler> initializePotentialDrag =
    &IInitializePotentialDragHandler::Invoke;
inline constexpr EventFunction<IBeginDragHandler> beginDragHandler = &IBeginDragHandler::Invoke;
inline constexpr EventFunction<IDragHandler> dragHandler = &IDragHandler::Invoke;
inline constexpr EventFunction<IEndDragHandler> endDragHandler = &IEndDragHandler::Invoke;
inline constexpr EventFunction<IDropHandler> dropHandler = &IDropHandler::Invoke;
inline constexpr EventFunction<IScrollHandler> scrollHandler = &IScrollHandler::Invoke;
inline constexpr EventFunction<IUpdateSelectedHandler> updateSelectedHandler = &IUpdateSelectedHandler::Invoke;
inline constexpr EventFunction<ISelectHandler> selectHandler = &ISelectHandler::Invoke;
inline constexpr EventFunction<IDeselectHandler> deselectHandler = &IDeselectHandler::Invoke;
inline constexpr EventFunction<IMoveHandler> moveHandler = &IMoveHandler::Invoke;
inline constexpr EventFunction<ISubmitHandler> submitHandler = &ISubmitHandler::Invoke;
inline constexpr EventFunction<ICancelHandler> cancelHandler = &ICancelHandler::Invoke;

}  // namespace ExecuteEvents

}  // namespace engine::ui
