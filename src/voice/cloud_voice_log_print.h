// The voice bridge's own log printer. Error lines always print; the level hides the kinds below
// it: 1 (the default) prints Debug, Info and Error lines, 2 Info and Error, 3 Error only; 0 (off),
// a negative level or one above 3 leaves Error lines only. Lines the bridge writes to the engine
// log directly do not pass here. Any thread may print: the voice SDK's thread logs the answers
// it reads.
#pragma once

#include <atomic>
#include <initializer_list>
#include <string>
#include <string_view>

namespace CloudVoiceIM {

class CloudVoiceLogPrint {
public:
    // Stores the level unchanged; main thread, read by every thread.
    static void setLogLevel(int level);
    static void DebugLog(std::string_view function, std::string_view msg);
    static void InfoLog(std::string_view function, std::string_view msg);
    static void ErrorLog(std::string_view function, std::string_view msg);
    // One engine log line "###CloudVoiceLogPrint [Debug]###<function>,logMsg:<msg>" (Info,
    // Error for levels 2 and 3) when the setting lets `level` through; other levels print nothing.
    static void LogPrintf(std::string_view function, std::string_view msg, int level);

private:
    // Atomic: the SDK's thread reads it while the main thread may set it.
    static inline std::atomic<int> s_logLevel{1};
};

// Fills the placeholders {0}, {1}, ... of `format` with the texts in order; other text,
// braces included, is copied as it is.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);

// How values read in a log line: booleans as True or False, integers in decimal, and secrets
// (a login token) by their length alone, "(12 bytes)".
inline const char* BoolText(bool value) { return value ? "True" : "False"; }
inline std::string SecretText(std::string_view secret) { return "(" + std::to_string(secret.size()) + " bytes)"; }

}  // namespace CloudVoiceIM
