#include "ui/logger.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/asset_config.h"
#include "core/game_config.h"

namespace {
bool IsSevere(engine::LogType t) {
    return t == engine::LogType::Error || t == engine::LogType::Assert || t == engine::LogType::Exception;
}

// The overlay tint and the text colour an entry is shown in.
struct Shade {
    engine::Color tint, text;
};
Shade ShadeOf(engine::LogType t) {
    constexpr engine::Color red{1, 0, 0, 1};
    if (IsSevere(t)) return {red, red};
    if (t == engine::LogType::Warning) return {engine::Color{1, 0.92f, 0.016f, 1}, engine::Color{1, 1, 0.1f, 1}};
    return {engine::Color::white(), engine::Color::white()};
}
}  // namespace

bool Logger::Keeps(LogLevel level, engine::LogType type) {
    switch (level) {
        case LogLevel::Verbose: return true;
        case LogLevel::Warning: return type != engine::LogType::Log;
        case LogLevel::Error: return IsSevere(type);
        default: return false;
    }
}

void Logger::Start() {
    int mode = GameClient::GameConfig::GetClientConfigInt("LogMode", 0);
    _logLevel = static_cast<LogLevel>(GameClient::GameConfig::GetClientConfigInt("LogLevel", 0));
    _logMode = mode >= 0 && mode <= 3 ? static_cast<LogMode>(mode) : LogMode::None;
    style.fontSize = 20;
    if (_logMode == LogMode::File) {
        _logFilePath = GameClient::AssetConfig::PersistentDataPath() + kLogFileName;
        std::error_code ec;
        std::filesystem::remove(_logFilePath, ec);  // a launch starts a fresh file
    }
    // No reader drains the entries in the other modes: keeping them would only grow.
    if (_logMode == LogMode::Screen || _logMode == LogMode::File)
        _subscription = engine::Debug::Subscribe([this](const engine::LogMessage& m) { OnLog(m); });
}

void Logger::OnLog(const engine::LogMessage& m) {
    if (_logMode != LogMode::Screen && _logMode != LogMode::File) return;
    if (!Keeps(_logLevel, m.type)) return;
    LogInfo info{m.message, std::nullopt, m.type};
    if (m.type == engine::LogType::Error || m.type == engine::LogType::Exception) info._stack = m.stack;
    _logInfoList.push_back(std::move(info));
    if (_logMode == LogMode::Screen && _logInfoList.size() > kMaxScreenEntries) _logInfoList.pop_front();
}

bool Logger::WriteEntries(std::string& error) {
    // One opening for all the entries of the frame, not one per entry: the file ends the same,
    // without a check and an opening of the file for every line on a frame that logs a lot.
    std::error_code ec;
    bool fresh = !std::filesystem::exists(_logFilePath, ec) || std::filesystem::file_size(_logFilePath, ec) == 0;
    std::ofstream out(_logFilePath, std::ios::binary | std::ios::app);
    if (!out) {
        error = "cannot open " + _logFilePath;
        return false;
    }
    if (fresh) out << "\xEF\xBB\xBF";
    for (const LogInfo& e : _logInfoList) {
        out << e._msg << '\n';
        if (e._stack) out << *e._stack << '\n';
    }
    out.close();
    if (!out) {
        error = "cannot write " + _logFilePath;
        return false;
    }
    return true;
}

void Logger::Update() {
    if (_logMode != LogMode::File || _logInfoList.empty()) return;
    std::string error;
    bool written = WriteEntries(error);
    size_t count = _logInfoList.size();
    _logInfoList.clear();
    if (written) return;
    // Off first: the report below is a log message too, and must not come back to a file that
    // fails.
    _logMode = LogMode::None;
    engine::Debug::LogError("[Logger.Update]: " + error + "; file logging is off for this run (" +
                            std::to_string(count) + " waiting entries dropped)");
}

void Logger::OnGUI() {
    if (_logMode != LogMode::Screen) return;
    const engine::Color tint = engine::gui::color();
    int shown = 0;
    for (auto it = _logInfoList.rbegin(); it != _logInfoList.rend() && shown < _logScreenMaxNum; ++it, ++shown) {
        Shade shade = ShadeOf(it->_type);
        engine::gui::SetColor(shade.tint);
        style.textColor = shade.text;
        engine::gui::layout::Label(it->_msg, style);
    }
    engine::gui::SetColor(tint);
    if (_logInfoList.empty()) return;
    engine::gui::GUIStyle button = engine::gui::skin().button;
    button.fontSize = style.fontSize;
    if (engine::gui::layout::Button("Clear", button)) _logInfoList.clear();
}

void Logger::OnDestroy() {
    if (_subscription) engine::Debug::Unsubscribe(_subscription);
    _subscription = 0;
}
