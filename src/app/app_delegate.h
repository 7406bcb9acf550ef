// The application delegate: the start-up sequence, the per-frame step, the life-cycle notices
// and the end. The entry component hands it every engine callback.
#pragma once

#include <exception>

#include "core/singleton.h"

namespace GameClient {

class AppDelegate : public Singleton<AppDelegate> {
public:
    // Installs the handlers, loads the configuration, starts the services and enters Init.
    void Start();
    // Asset management, then the current state's update.
    void Update();
    // Stops the services and closes both databases.
    void Destroy();

    void OnPause(bool pauseStatus);
    void OnFocus(bool hasFocus);
    void OnQuit();

    // True when the build's "AppDate" differs from the one stored by the last launch.
    bool IsFirstEnterGame();

private:
    friend class Singleton<AppDelegate>;
    AppDelegate() = default;
    static void OnAppLowMemory();
    static void LogCore(const char* str);
    // The crash dump. It never throws, and asks for the script traceback only on the main thread.
    static void UnhandledExceptionEventHandler(std::exception_ptr e) noexcept;
    void InitGameStates();
};

}  // namespace GameClient
