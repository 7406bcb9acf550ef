// The one rule of the UI components' setters: writing the value a component already holds changes
// nothing, so it marks nothing dirty and queues no rebuild. A setter stores through SetIfChanged
// and, when the value was new, marks what that value drives:
//
//     void Image::SetFillCenter(bool v) {
//         if (SetIfChanged(_fillCenter, v)) SetVerticesDirty();
//     }
//
// A setter that first brings its value into range (a clamp) compares the value it would store.
#pragma once

#include <type_traits>
#include <utility>

namespace engine::ui {

// Stores `value` in `field` unless they compare equal; true when it stored.
template <class T>
bool SetIfChanged(T& field, std::type_identity_t<T> value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace engine::ui
