// The forms in which the UI components hold script functions (or native callables), the same
// as the pointer listeners' (transform_extension_input.cpp checks that they stay one type). A
// header that holds a handler or passes one on includes this one rather than a listener's.
#pragma once

#include <string>

#include "platform/lua/callback.h"

struct EventDelegates {
    using EventVoidDelegate = scriptbind::Callback<void()>;
    using EventIntDelegate = scriptbind::Callback<void(int)>;
    using EventPosDelegate = scriptbind::Callback<void(float, float)>;
    using EventStringDelegate = scriptbind::Callback<void(const std::string&)>;
};
