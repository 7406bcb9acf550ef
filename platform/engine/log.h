// The engine log. Any thread may log; each message goes at once to the output sink (standard
// output unless replaced) and is queued for the main-thread subscribers, which the player
// serves once per frame. Switching logging off drops messages before either.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The engine's log types, numbered as scripts and the log component see them.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

struct LogMessage {
    std::string message;
    std::string stack;  // a native backtrace for errors and exceptions; empty for the others
    LogType type = LogType::Log;
};

class Debug {
public:
    using Subscriber = std::function<void(const LogMessage&)>;
    using SubscriptionId = uint64_t;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogAssert(std::string_view message);
    // Logs the exception's text, prefixed by its type name when it is a std::exception.
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
    static void Write(LogType type, std::string_view message, std::string stack = {});

    static void SetLogEnabled(bool enabled);
    static bool IsLogEnabled();

    // Replaces the immediate output (tests capture it); an empty function restores stdout.
    static void SetSink(std::function<void(const LogMessage&)> sink);

    // Main-thread subscribers, served by DeliverPending in the order the messages came.
    static SubscriptionId Subscribe(Subscriber subscriber);
    static void Unsubscribe(SubscriptionId id);
    // Hands every queued message to the subscribers. The player calls it once per frame.
    static void DeliverPending();
};

// Runs `f`; a std::exception it throws is logged and stops there. Callbacks into components,
// scripts and handlers go through it, so one that fails leaves the frame and the others going.
template <class F>
void RunGuarded(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

}  // namespace engine
