// Time, the application, the screen and the log.
#include <lauxlib.h>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"

namespace engine::script {

namespace {

using scriptbind::Class;

// Debug.Log and its kin take any value, shown as tostring would show it.
template <void (*Write)(std::string_view)>
int LogAny(lua_State* L) {
    // luaL_tolstring honours __tostring and pushes its result. That string stays on the stack
    // until the function returns, which keeps the view valid while Write runs.
    size_t len = 0;
    const char* text = luaL_tolstring(L, 1, &len);
    Write(std::string_view(text, len));
    // No results are returned, so Lua drops the text left on the stack.
    return 0;
}

}  // namespace

// The clock readings are bound with a getter alone; timeScale is the one property here that
// scripts may assign.
void BindTime(lua_State* L) {
    Class<Time>(L, "engine.Time")
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("time", &Time::time)
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale,
                        [](float s) {
                            // Written as a negated comparison so that NaN is refused too: NaN >= 0
                            // is false, whereas a test for s < 0 would let it through. Zero is
                            // accepted.
                            if (!(s >= 0)) throw scriptbind::Error("the time scale must be a number of at least 0");
                            Time::SetTimeScale(s);
                        })
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup);
}

void BindApplication(lua_State* L) {
    scriptbind::Enum<RuntimePlatform>(L, "engine.RuntimePlatform",
                                      {{"Android", RuntimePlatform::Android},
                                       {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
                                       {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
                                       {"WindowsEditor", RuntimePlatform::WindowsEditor},
                                       {"LinuxPlayer", RuntimePlatform::LinuxPlayer}});
    // These names give scripts the values that the backgroundLoadingPriority setter below accepts.
    scriptbind::Enum<ThreadPriority>(L, "engine.ThreadPriority",
                                     {{"Low", ThreadPriority::Low},
                                      {"BelowNormal", ThreadPriority::BelowNormal},
                                      {"Normal", ThreadPriority::Normal},
                                      {"High", ThreadPriority::High}});
    Class<Application>(L, "engine.Application")
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
        .StaticProperty("persistentDataPath", &Application::persistentDataPath)
        .StaticProperty("dataPath", &Application::dataPath)
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty(
            "backgroundLoadingPriority", &Application::backgroundLoadingPriority,
            [](lua_Integer p) {
                // The setter takes a plain integer because an enum parameter is checked only
                // against the range of its underlying type. Here 3 is refused although it lies
                // between valid values, while 4 passes, and so does 2.0, which converts to the
                // integer 2. The check comes before the cast, so only these four values reach the
                // application.
                if (p != 0 && p != 1 && p != 2 && p != 4)
                    throw scriptbind::Error("thread priority " + std::to_string(p) + " is not one of 0, 1, 2, 4");
                Application::SetBackgroundLoadingPriority(static_cast<ThreadPriority>(p));
            })
        .Function("Quit", &Application::Quit);
}

void BindScreen(lua_State* L) {
    // The constant is a plain int, the type that the enum helper is given here, rather than a
    // value of an enum class.
    scriptbind::Enum<int>(L, "engine.SleepTimeout", {{"NeverSleep", Screen::kNeverSleep}});
    Class<Screen>(L, "engine.Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("dpi", &Screen::dpi)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        .Function("SetResolution", [](int w, int h) {
            // Both sides are checked before the call, so 1280 by 0 raises an error and leaves the
            // current resolution as it was.
            if (w <= 0 || h <= 0) throw scriptbind::Error("a resolution needs a positive width and height");
            Screen::SetResolution(w, h);
        });
}

void BindDebug(lua_State* L) {
    // Each LogAny instance has its target compiled in as a template argument, so the three
    // functions need no stored state. They read the Lua stack themselves instead of declaring a
    // C++ parameter type, which is how nil, tables and userdata can all be logged.
    Class<Debug>(L, "engine.Debug")
        .RawFunction("Log", &LogAny<&Debug::Log>)
        .RawFunction("LogWarning", &LogAny<&Debug::LogWarning>)
        .RawFunction("LogError", &LogAny<&Debug::LogError>);
}

}  // namespace engine::script
