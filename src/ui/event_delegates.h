// The forms in which the UI components hold script functions (or native callables): the pointer
// listeners' handlers and those that scripts hand to the scene-object operations. A header that
// only passes handlers on includes this one rather than a listener's.
#pragma once

#include <string>

#include "lua/callback.h"

struct EventDelegates {
    using EventVoidDelegate = luabind::Callback<void()>;
    using EventIntDelegate = luabind::Callback<void(int)>;
    using EventPosDelegate = luabind::Callback<void(float, float)>;
    using EventStringDelegate = luabind::Callback<void(const std::string&)>;
};
