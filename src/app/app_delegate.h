// The application delegate: the start-up sequence, the per-frame step, the life-cycle notices
// and the end. The entry component hands it every engine callback.
#pragma once

#include <ctime>
#include <exception>
#include <string>

#include "core/singleton.h"

struct lua_State;

namespace GameClient {

class AppDelegate : public Singleton<AppDelegate> {
public:
    using Singleton::Instance;

    // Installs the handlers, loads the configuration, starts the services and enters Init. A
    // step the launch can do without that fails is logged and passed over: the state machine
    // always starts.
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

    // The crash dump's time in its file name: local time as 2026-12-26_07-12-33.
    static std::string CrashDumpTime(std::time_t when);

private:
    friend class Singleton<AppDelegate>;
    AppDelegate() = default;
    static void OnAppLowMemory();
    static void LogCore(const char* str);
    // The crash dump: the script traceback as PersistentDataPath + "exception_" + the time +
    // ".txt". It never throws, works only on the main thread (elsewhere it does nothing) and
    // writes nothing while no script state exists.
    static void UnhandledExceptionEventHandler(std::exception_ptr e) noexcept;
    void InitGameStates();
};

// The script view: every public operation.
void BindAppDelegate(lua_State* L);

}  // namespace GameClient
