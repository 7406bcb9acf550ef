// The result of ticking a node. A node that has not run since it was made or aborted reads
// Invalid; Running means "tick me again": the next tick resumes it where it stopped.
#pragma once

#include <cstdint>

#include "platform/bt/enum_names.h"

namespace engine::bt {

enum class Status : uint8_t { Invalid = 0, Success = 1, Failure = 2, Running = 3 };

template <>
struct EnumNames<Status> {
    static constexpr const char* kNames[] = {"Invalid", "Success", "Failure", "Running"};
};

}  // namespace engine::bt
