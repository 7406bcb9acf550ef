// Internal to the engine: every MonoBehaviour in the order it was added, and the timed calls;
// a fresh instance set (instance_set.h) starts with none.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.h"

namespace engine {

class BehaviourList {
public:
    static void Add(MonoBehaviour* b);
    // Strong references to the live behaviours, in order; safe against changes while visiting.
    static std::vector<std::shared_ptr<MonoBehaviour>> Snapshot();

    static void AddInvoke(MonoBehaviour* b, std::string method, float delay, float rate);
    static void CancelInvokes(const MonoBehaviour* b, const std::string* method);
    static bool IsInvoking(const MonoBehaviour* b, const std::string& method);
    static void RunInvokes();
};

}  // namespace engine
