/*
 * Plays the Android side in-process: an activity object whose methods are called by name, backed
 * by a real worker thread for posted runnables. InstallActivity publishes the activity twice, in
 * g_current and as a static field in the class registry, and UninstallActivity drops both
 * references. A runOnUiThread call checks its argument, then Post queues it and Loop runs it on
 * the worker. Methods defined through Answer log their arguments and calling thread before they
 * reply.
 */
#include "platform/android/activity.h"

#include "platform/engine/player.h"

namespace engine::android {

namespace {
// Guards both g_current and g_scanned.
std::mutex g_currentMutex;
std::shared_ptr<Activity> g_current;
std::vector<std::string> g_scanned;
}  // namespace

// _thread is the last member declared, so the mutex, condition variables, queue and flags exist
// before Loop first touches them.
UiThread::UiThread() : _thread([this] { Loop(); }) {}

UiThread::~UiThread() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _cv.notify_all();
    // Loop leaves only once the queue is empty, so runnables still queued at this point run before
    // the join returns.
    _thread.join();
}

void UiThread::Post(Runnable r) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(r));
    }
    _cv.notify_one();
}

// Must not be called from a posted runnable: _busy stays true while that runnable runs, so the
// wait would never end.
void UiThread::WaitIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void UiThread::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _cv.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_queue.empty() && _stop) break;
        Runnable r = std::move(_queue.front());
        _queue.pop_front();
        // The runnable has left the queue but has not run yet; _busy keeps WaitIdle from taking
        // the empty queue as finished work.
        _busy = true;
        // Running unlocked lets the runnable post more work to this same thread.
        lock.unlock();
        try {
            if (r) r();
        } catch (const std::exception&) {
            // An exception on the UI thread ends that runnable only, as on the phone.
        }
        lock.lock();
        _busy = false;
        // With two runnables queued, the first pass leaves one behind and wakes nobody; the second
        // empties the queue and wakes the waiters.
        if (_queue.empty()) _idle.notify_all();
    }
    _idle.notify_all();
}

Activity::Activity() : JavaObject("android.app.Activity"), _ui(std::make_unique<UiThread>()) {
    auto window = std::make_shared<JavaObject>("android.view.Window");
    auto attributes = std::make_shared<JavaObject>("android.view.WindowManager$LayoutParams");
    // The value must be a float: Get<float> accepts only that alternative, and a double stored
    // here would raise JavaException.
    attributes->Set("screenBrightness", -1.0f);
    window->DefineMethod("getAttributes",
                         [attributes](JavaObject&, const JavaArgs&) -> JavaValue { return attributes; });
    window->DefineMethod("setAttributes", [](JavaObject& self, const JavaArgs& args) -> JavaValue {
        if (!args.empty()) self.Set("attributes", args[0]);
        return {};
    });
    DefineMethod("getWindow", [window](JavaObject&, const JavaArgs&) -> JavaValue { return window; });
    // Defined directly rather than through Answer, so these calls do not appear in calls().
    DefineMethod("runOnUiThread", [this](JavaObject&, const JavaArgs& args) -> JavaValue {
        if (args.empty() || !std::holds_alternative<Runnable>(args[0]))
            throw JavaException("runOnUiThread takes a runnable");
        _ui->Post(std::get<Runnable>(args[0]));
        return {};
    });
    // The methods the shell calls, with quiet answers until a test scripts others.
    Answer("GetSdkTag", [](const JavaArgs&) -> JavaValue { return std::string(); });
    Answer("GetScreenBrightness", [this](const JavaArgs&) -> JavaValue {
        auto attrs = Call<std::shared_ptr<JavaObject>>("getWindow")->Call<std::shared_ptr<JavaObject>>("getAttributes");
        return attrs->Get<float>("screenBrightness");
    });
    // An empty answer replies with the null value, which Call<std::string> turns into an empty
    // string and Call<int32_t> rejects with JavaException.
    for (const char* m : {"ShowQuitAlert", "CommonSendData6", "OnEngineLoaded", "SetCrashReportAppInfo"})
        Answer(m, nullptr);
}

void Activity::Answer(const std::string& method, std::function<JavaValue(const JavaArgs&)> answer) {
    DefineMethod(method, [this, method, answer](JavaObject&, const JavaArgs& args) -> JavaValue {
        {
            // The record is written first, so a call whose answer throws is still logged. The lock
            // ends before the answer runs, because an answer may call other recorded methods.
            std::lock_guard lock(_callMutex);
            _calls.push_back({method, args, _ui->IsCurrent()});
        }
        return answer ? answer(args) : JavaValue{};
    });
}

std::vector<Activity::CallRecord> Activity::calls() const {
    std::lock_guard lock(_callMutex);
    return _calls;
}

void Activity::ClearCalls() {
    std::lock_guard lock(_callMutex);
    _calls.clear();
}

void Activity::SendMessageToEngine(const std::string& objectName, const std::string& method, const std::string& text) {
    engine::PlatformMessages::Send(objectName, method, text);
}

std::shared_ptr<Activity> InstallActivity(const std::string& playerClass) {
    auto activity = std::make_shared<Activity>();
    {
        std::lock_guard lock(g_currentMutex);
        g_current = activity;
        g_scanned.clear();
    }
    JavaClass::Definition player;
    player.staticFields["currentActivity"] = std::shared_ptr<JavaObject>(activity);
    JavaClass::Register(playerClass, std::move(player));

    JavaClass::Definition scanner;
    // The constructed object has no methods, so calling one by name raises NoSuchMethodError.
    scanner.constructor = [](const JavaArgs&) {
        return std::make_shared<JavaObject>("android.media.MediaScannerConnection");
    };
    scanner.staticMethods["scanFile"] = [](const JavaArgs& args) -> JavaValue {
        // The paths are the second argument. With fewer arguments, or another type in that place,
        // the call does nothing.
        if (args.size() >= 2)
            if (auto* paths = std::get_if<std::vector<std::string>>(&args[1])) {
                std::lock_guard lock(g_currentMutex);
                g_scanned.insert(g_scanned.end(), paths->begin(), paths->end());
            }
        return {};
    };
    JavaClass::Register("android.media.MediaScannerConnection", std::move(scanner));
    return activity;
}

std::shared_ptr<Activity> CurrentActivity() {
    std::lock_guard lock(g_currentMutex);
    return g_current;
}

void UninstallActivity(const std::string& playerClass) {
    // Unregistering comes first, while g_current still holds the activity, so erasing the class
    // does not destroy it under the registry lock.
    JavaClass::Unregister(playerClass);
    JavaClass::Unregister("android.media.MediaScannerConnection");
    std::shared_ptr<Activity> old;
    {
        std::lock_guard lock(g_currentMutex);
        // The swap moves the reference out, so it is released after the lock ends. Destroying the
        // activity joins its thread, and a runnable there that calls CurrentActivity would
        // otherwise deadlock.
        old.swap(g_current);
    }
}

}  // namespace engine::android
