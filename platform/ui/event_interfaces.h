// The kinds of UI event a component can take, one interface each. The event system calls a
// kind's operation on every active component of the target object that implements it.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/ui/event_data.h"

namespace engine::ui {

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

// The event data of the kind asked for; a mismatch is an error of the caller.
template <class T>
T& ValidateEventData(BaseEventData& data) {
    if (auto* d = dynamic_cast<T*>(&data)) return *d;
    throw std::invalid_argument("ExecuteEvents: the event data is not of the kind this event takes");
}

#define ENGINE_UI_HANDLER(Interface, Operation, Data)                                                    \
    class Interface : public virtual IEventSystemHandler {                                               \
    public:                                                                                              \
        virtual void Operation(Data& eventData) = 0;                                                     \
        static void Invoke(Interface* h, BaseEventData& d) { h->Operation(ValidateEventData<Data>(d)); } \
    };

ENGINE_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ENGINE_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
ENGINE_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
ENGINE_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
ENGINE_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
ENGINE_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ENGINE_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
ENGINE_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
ENGINE_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
ENGINE_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
ENGINE_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
ENGINE_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
ENGINE_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
ENGINE_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
ENGINE_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
ENGINE_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
ENGINE_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef ENGINE_UI_HANDLER

}  // namespace engine::ui
