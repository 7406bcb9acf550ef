/*
 * Keeps the hooks as static function objects, empty until assigned, and forwards calls to them.
 * Start, Stop and Add each test their own hook first, so a call made too early or after Unbind
 * raises an error naming the hook instead of std::bad_function_call.
 */
#include "core/app_interface.h"

namespace GameClient {

AppInterface::StartCouroutineFunc AppInterface::StartCoroutine;
AppInterface::StopCoroutineFunc AppInterface::StopCoroutine;
AppInterface::AddComponentFunc AppInterface::AddComponent;

engine::TaskHandle AppInterface::Start(engine::Task task) {
    if (!StartCoroutine)
        throw HookNotBoundError("AppInterface.StartCoroutine is used before the entry component bound it");
    return StartCoroutine(std::move(task));
}

void AppInterface::Stop(const engine::TaskHandle& handle) {
    if (!StopCoroutine)
        throw HookNotBoundError("AppInterface.StopCoroutine is used before the entry component bound it");
    StopCoroutine(handle);
}

engine::Component* AppInterface::Add(const engine::ComponentType& type) {
    if (!AddComponent) throw HookNotBoundError("AppInterface.AddComponent is used before the entry component bound it");
    return AddComponent(type);
}

// Emptying the hooks also destroys the bound callables along with whatever they captured.
void AppInterface::Unbind() {
    StartCoroutine = nullptr;
    StopCoroutine = nullptr;
    AddComponent = nullptr;
}

}  // namespace GameClient
