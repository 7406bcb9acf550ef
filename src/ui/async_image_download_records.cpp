// The record file of the web image cache: "key,time" lines. Each write builds the whole new
// file and replaces the old one atomically, so a crash leaves the old records or the new ones.
#include <exception>
#include <string_view>

#include "core/file_utils.h"
#include "core/file_writer.h"
#include "engine/log.h"
#include "ui/async_image_download.h"
#include "ui/image_cache_key.h"

namespace GameClient {

namespace {

// A pair that can stand on a line of its own and be read back as it was written.
bool IsRecordable(const std::string& key, const std::string& value, const char* operation) {
    if (!IsImageKeyText(key)) {
        engine::Debug::LogError(std::string("[AsyncImageDownload.") + operation + "]: not a key: " + key);
        return false;
    }
    if (value.find_first_of(",\r\n") != std::string::npos) {
        engine::Debug::LogError(std::string("[AsyncImageDownload.") + operation +
                                "]: a time stamp with a comma or a line break cannot be recorded: " + key);
        return false;
    }
    return true;
}

bool Replace(const std::string& path, const std::string& content, const char* operation) {
    try {
        FileWriter::WriteAtomic(path, content);
        return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("[AsyncImageDownload.") + operation + "]: " + e.what());
        return false;
    }
}

}  // namespace

TextMap AsyncImageDownload::ReadImageRecord() const {
    TextMap records;
    std::optional<std::string> text;
    try {
        text = FileUtils::GetStringFromFile(recordPath());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("[AsyncImageDownload.ReadImageRecord]: ") + e.what());
        return records;
    }
    if (!text) return records;
    std::string_view rest = *text;
    while (!rest.empty()) {
        size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        std::string key(line.substr(0, comma));
        std::string_view after = line.substr(comma + 1);
        std::string value(after.substr(0, after.find(',')));
        if (!IsImageKeyText(key)) continue;  // a damaged line names no copy
        if (!records.Contains(key)) records.Set(key, std::move(value));
    }
    return records;
}

bool AsyncImageDownload::WriteImageRecord(const TextMap& records) const {
    std::string content;
    for (const auto& [key, value] : records) {
        if (!IsRecordable(key, value, "WriteImageRecord")) return false;
        content += key + "," + value + "\n";
    }
    return Replace(recordPath(), content, "WriteImageRecord");
}

bool AsyncImageDownload::WriteOneImageRecord(const std::string& key, const std::string& value) const {
    if (!IsRecordable(key, value, "WriteOneImageRecord")) return false;
    std::string content;
    try {
        content = FileUtils::GetStringFromFile(recordPath()).value_or("");
    } catch (const std::exception& e) {
        // Writing now would drop the records that could not be read.
        engine::Debug::LogError(std::string("[AsyncImageDownload.WriteOneImageRecord]: ") + e.what());
        return false;
    }
    // A last line cut short must not swallow the new one.
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += key + "," + value + "\n";
    return Replace(recordPath(), content, "WriteOneImageRecord");
}

}  // namespace GameClient
