// The log component: attached to the entry object at start-up when "LogEnable" is on, it
// collects the engine's log messages by the client settings "LogLevel" and "LogMode" (integers,
// read when it starts) and shows them on the screen or appends them to "outLog.txt" in the
// persistent folder.
//
//   LogLevel  None 0: nothing; Verbose 1: everything; Warning 2: all but plain logs;
//             Error 3: errors, asserts and exceptions; any other value: nothing.
//   LogMode   None 0, Console 1: the component keeps nothing (the engine's own output is
//             unaffected); Screen 2: the newest ten entries, newest first, coloured by type,
//             with a "Clear" button, in the immediate-mode overlay; File 3: each frame the
//             entries that came are appended to the file, which a launch starts afresh (a new
//             file begins with the UTF-8 byte-order mark), each message a line followed by its
//             stack trace line for errors and exceptions.
//
// Memory stays bounded: Screen mode keeps at most kMaxScreenEntries (the oldest go first), File
// mode empties its list every frame. A file that cannot be written is reported once; file
// output then stops for the rest of the run (the report itself is not fed back into the file).
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/ui/gui.h"

class Logger : public engine::MonoBehaviour {
public:
    enum class LogMode { None = 0, Console = 1, Screen = 2, File = 3 };
    enum class LogLevel { None = 0, Verbose = 1, Warning = 2, Error = 3 };
    struct LogInfo {
        std::string _msg;
        std::optional<std::string> _stack;  // errors and exceptions only
        engine::LogType _type = engine::LogType::Log;
    };
    static constexpr const char* kLogFileName = "outLog.txt";
    static constexpr size_t kMaxScreenEntries = 100;

    const char* TypeName() const override { return "Logger"; }

    // Whether a message of that type is kept at that level.
    static bool Keeps(LogLevel level, engine::LogType type);

    const std::deque<LogInfo>& entries() const { return _logInfoList; }
    LogMode mode() const { return _logMode; }
    const std::string& logFilePath() const { return _logFilePath; }

protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    std::deque<LogInfo> _logInfoList;
    LogLevel _logLevel = LogLevel::None;  // may hold a value outside the four: then nothing is kept
    LogMode _logMode = LogMode::None;
    std::string _logFilePath;
    int _logScreenMaxNum = 10;
    engine::gui::GUIStyle style;
    engine::Debug::SubscriptionId _subscription = 0;

    void OnLog(const engine::LogMessage& m);
    // Appends every waiting entry; false (and nothing more written) when the file fails.
    bool WriteEntries(std::string& error);
};
