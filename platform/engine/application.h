// Process-wide settings and notices of the engine host: folders, frame rate, platform,
// screen, quit, low memory and unhandled exceptions.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, LinuxPlayer };
enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

class Application {
public:
    // The player always reports Android: this host stands in for the phone.
    static RuntimePlatform platform() { return RuntimePlatform::Android; }

    // Folders. The streaming folder holds packaged files; the persistent folder is writable;
    // the data folder holds development files; the resources folder is the built-in one.
    static const std::string& streamingAssetsPath();
    static const std::string& persistentDataPath();
    static const std::string& dataPath();
    static const std::string& resourcesPath();
    static void SetFolders(std::string streaming, std::string persistent, std::string data, std::string resources);

    // Frames per second the player paces to; -1 means as fast as it can.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority p);

    // Asks the player to quit at the end of this frame; the quit path then runs.
    static void Quit();
    static bool IsQuitRequested();

    using HandlerId = uint64_t;
    static HandlerId AddLowMemoryHandler(std::function<void()> handler);
    static void RemoveLowMemoryHandler(HandlerId id);
    // Runs the low-memory handlers (the player does this when the platform reports it).
    static void RaiseLowMemory();

    // The process's handler of exceptions that nothing caught, on any thread. It must not throw.
    static void SetUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler);
    static void ReportUnhandledException(std::exception_ptr e) noexcept;
    // Installs std::terminate's hook that reports before the process ends.
    static void InstallTerminateHook();

    static bool IsMainThread();
    // The thread that runs the frames; set by the player on its first frame.
    static void SetMainThread(std::thread::id id);
};

// The screen the player draws to, and its sleep setting.
class Screen {
public:
    static constexpr int kNeverSleep = -1;
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static float dpi() { return 320.0f; }
};

}  // namespace engine
