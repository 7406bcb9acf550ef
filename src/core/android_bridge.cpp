/*
 * Reaches the Android activity through a static Java field and calls its methods by name. Call and
 * RunOnUiThread both go through Activity, which reads the field afresh each time, so no activity
 * is kept between calls.
 */
#include "core/android_bridge.h"

#include "build_settings.h"

namespace GameClient {

using engine::android::JavaClass;
using engine::android::JavaObject;

std::shared_ptr<JavaObject> AndroidBridge::Activity() {
    JavaClass player(build_settings::kAndroidPlayerClass);
    auto activity = player.GetStatic<std::shared_ptr<JavaObject>>("currentActivity");
    if (!activity) throw engine::android::JavaException("java.lang.NullPointerException: currentActivity is null");
    return activity;
}

engine::android::JavaValue AndroidBridge::Call(const std::string& method, const engine::android::JavaArgs& args) {
    return Activity()->CallValue(method, args);
}

void AndroidBridge::RunOnUiThread(std::function<void(JavaObject& activity)> work) {
    // The runnable owns work because it can outlive this call.
    auto runnable = engine::android::Runnable([work = std::move(work)] { work(*Activity()); });
    Activity()->CallValue("runOnUiThread", {runnable});
}

}  // namespace GameClient
