// Calls of named methods on the Android activity, reached as the static field
// "currentActivity" of the engine's player class (a build setting).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/android/java.h"

namespace GameClient {

class AndroidBridge {
public:
    // The running activity; raises a Java exception when there is none.
    static std::shared_ptr<engine::android::JavaObject> Activity();
    static engine::android::JavaValue Call(const std::string& method, const engine::android::JavaArgs& args);
    // Hands `work` to the activity's user-interface thread; it runs there later with the
    // activity fetched again, and touches only what it captured.
    static void RunOnUiThread(std::function<void(engine::android::JavaObject& activity)> work);
};

}  // namespace GameClient
