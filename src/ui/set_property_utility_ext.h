// Setters that report whether a property really changed, so that a component marks itself
// dirty (and rebuilds its mesh) only when something it draws is different.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

class SetPropertyUtilityExt {
public:
    // False, changing nothing, when the two colours are equal component by component (exact
    // comparison); else assigns and returns true.
    static bool SetColor(engine::Color& currentValue, engine::Color newValue) {
        if (currentValue == newValue) return false;
        currentValue = newValue;
        return true;
    }

    // False, changing nothing, when both are empty (a destroyed object reads as empty) or the
    // current object is the new one; else assigns and returns true.
    template <class T>
    static bool SetClass(engine::Ref<T>& currentValue, T* newValue) {
        T* current = currentValue.Get();
        if (current == nullptr && newValue == nullptr) return false;
        if (current != nullptr && current == newValue) return false;
        currentValue = newValue;
        return true;
    }
};
