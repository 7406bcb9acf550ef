// Readers the component kinds share: enumerations and bounded integers from a template's
// fields, each refusing a value outside its range with the field's path.
#pragma once

#include <string>
#include <string_view>

#include "platform/bundles/fields.h"

namespace engine::kinds {

inline int IntInRange(const Fields& f, std::string_view key, int fallback, int min, int max) {
    int v = f.Int(key, fallback);
    if (v < min || v > max)
        f.Fail(key, "expected " + std::to_string(min) + " to " + std::to_string(max) + ", got " + std::to_string(v));
    return v;
}

// An enumeration numbered from 0 up to its value `last`.
template <class E>
E EnumField(const Fields& f, std::string_view key, E fallback, E last) {
    return static_cast<E>(IntInRange(f, key, static_cast<int>(fallback), 0, static_cast<int>(last)));
}

}  // namespace engine::kinds
