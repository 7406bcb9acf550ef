/*
 * Each printer passes its fixed level to LogPrintf, which drops the line or has FormatText build
 * it for the engine log. The level check comes first, so a hidden line is never formatted. The
 * stored level is the only state shared between calls.
 */
#include "voice/cloud_voice_log_print.h"

#include "platform/engine/log.h"

namespace CloudVoiceIM {

void CloudVoiceLogPrint::setLogLevel(int level) { s_logLevel.store(level); }

void CloudVoiceLogPrint::DebugLog(std::string_view function, std::string_view msg) { LogPrintf(function, msg, 1); }
void CloudVoiceLogPrint::InfoLog(std::string_view function, std::string_view msg) { LogPrintf(function, msg, 2); }
void CloudVoiceLogPrint::ErrorLog(std::string_view function, std::string_view msg) { LogPrintf(function, msg, 3); }

void CloudVoiceLogPrint::LogPrintf(std::string_view function, std::string_view msg, int level) {
    const char* kind = level == 1 ? "Debug" : level == 2 ? "Info" : level == 3 ? "Error" : nullptr;
    if (!kind) return;
    int setting = s_logLevel.load();
    // Setting 2 lets Info through (2 >= 2) but not Debug (1). Without the test for a positive
    // setting, 0 would show everything, since 1 >= 0.
    bool shown = level == 3 || (setting > 0 && level >= setting);
    if (!shown) return;
    engine::Debug::Log(FormatText("###CloudVoiceLogPrint [{0}]###{1},logMsg:{2}", {kind, function, msg}));
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 32);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i + 1);
            // Up to three characters may stand between the braces; "{}" is copied as text.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                size_t n = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (format[k] < '0' || format[k] > '9')
                        digits = false;
                    else
                        n = n * 10 + static_cast<size_t>(format[k] - '0');
                }
                if (digits && n < args.size()) {
                    // Inserted text is not scanned again, so a message containing "{0}" prints
                    // unchanged.
                    out += *(args.begin() + n);
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace CloudVoiceIM
