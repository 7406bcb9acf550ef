// The Android activity of this host: an object reached as the static field "currentActivity"
// of the engine's player class, with a user-interface thread of its own (a real thread that
// runs what "runOnUiThread" is given), the window brightness, the media scanner, and text
// messages back to a scene object of the engine. Every call is recorded, and tests script
// the answers of any method.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/java.h"

namespace engine::android {

// A real thread that runs posted runnables one after another.
class UiThread {
public:
    UiThread();
    ~UiThread();
    void Post(Runnable r);
    // Blocks until everything posted so far has run (tests).
    void WaitIdle();
    bool IsCurrent() const { return std::this_thread::get_id() == _thread.get_id(); }

private:
    void Loop();
    std::mutex _mutex;
    std::condition_variable _cv, _idle;
    std::deque<Runnable> _queue;
    bool _busy = false;
    bool _stop = false;
    std::thread _thread;
};

class Activity : public JavaObject {
public:
    struct CallRecord {
        std::string method;
        JavaArgs args;
        bool onUiThread;
    };

    Activity();
    // Every method called so far, in order (thread-safe copy).
    std::vector<CallRecord> calls() const;
    void ClearCalls();
    UiThread& uiThread() { return *_ui; }
    // Defines a method that records its calls and answers with `answer` (may be empty).
    void Answer(const std::string& method, std::function<JavaValue(const JavaArgs&)> answer);

    // The activity's message to a scene object of the engine (delivered next frame).
    static void SendMessageToEngine(const std::string& objectName, const std::string& method, const std::string& text);

private:
    mutable std::mutex _callMutex;
    std::vector<CallRecord> _calls;
    std::unique_ptr<UiThread> _ui;
};

// Installs a fresh activity as the "currentActivity" of `playerClass`, the window and its
// attributes, and "android.media.MediaScannerConnection"; returns the activity.
std::shared_ptr<Activity> InstallActivity(const std::string& playerClass);
std::shared_ptr<Activity> CurrentActivity();
// Removes the classes InstallActivity registered and stops the UI thread.
void UninstallActivity(const std::string& playerClass);

}  // namespace engine::android
