// The entry component binds the shell's task hooks when it starts; tests, child programs and
// benchmarks that run the shell without it bind them to the engine's main task runner here.
#pragma once

#include <utility>

#include "core/app_interface.h"
#include "platform/engine/task.h"

namespace testsupport {

inline void BindTaskHooksToMainRunner() {
    GameClient::AppInterface::StartCoroutine = [](engine::Task t) {
        return engine::TaskRunner::Main().Start(std::move(t));
    };
    GameClient::AppInterface::StopCoroutine = [](const engine::TaskHandle& h) { engine::TaskRunner::Main().Stop(h); };
}

}  // namespace testsupport
