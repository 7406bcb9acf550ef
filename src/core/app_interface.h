// The three process-wide hooks that the entry component binds when it starts: start a
// per-frame task, stop one, and attach a component to the entry object. Every per-frame task
// of the shell starts through the first, so all of them stop with the entry component.
#pragma once

#include <functional>
#include <stdexcept>

#include "platform/engine/component.h"
#include "platform/engine/task.h"

namespace GameClient {

// Raised when a hook is used before the entry component has bound it.
class HookNotBoundError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class AppInterface {
public:
    using StartCouroutineFunc = std::function<engine::TaskHandle(engine::Task)>;
    using StopCoroutineFunc = std::function<void(const engine::TaskHandle&)>;
    using AddComponentFunc = std::function<engine::Component*(const engine::ComponentType&)>;

    static StartCouroutineFunc StartCoroutine;
    static StopCoroutineFunc StopCoroutine;
    static AddComponentFunc AddComponent;

    // Calls through the hooks; a hook that is not bound raises HookNotBoundError.
    static engine::TaskHandle Start(engine::Task task);
    static void Stop(const engine::TaskHandle& handle);
    static engine::Component* Add(const engine::ComponentType& type);

    static void Unbind();
};

}  // namespace GameClient
