/*
 * Splits an image address into head and time stamp, and turns the head into a decimal hash key.
 * Split supplies the head for ImageKeyText and the time for ParseImageTime, while IsImageKeyText
 * recognises finished keys.
 */
#include "ui/image_cache_key.h"

#include <charconv>
#include <regex>

#include "ui/utf.h"

namespace GameClient {

ImageAddress ImageAddress::Split(const std::string& url) {
    static const std::regex kTime(R"(\?time=)", std::regex::icase);
    ImageAddress a;
    std::sregex_iterator it(url.begin(), url.end(), kTime), end;
    if (it == end) {
        a.head = url;
        return a;
    }
    a.hasTime = true;
    const size_t first = static_cast<size_t>(it->position());
    const size_t timeStart = first + static_cast<size_t>(it->length());
    a.head = url.substr(0, first);
    ++it;
    // A second marker ends the time: "a.png?time=5?TIME=9" gives head "a.png" and time "5", and
    // the rest is dropped.
    const size_t timeEnd = it == end ? url.size() : static_cast<size_t>(it->position());
    a.time = url.substr(timeStart, timeEnd - timeStart);
    return a;
}

int32_t ImageKeyHash(std::u16string_view text) {
    uint32_t h = 0;  // unsigned: the wrap-around modulo 2^32 is defined
    for (char16_t c : text) h = h * 31u + static_cast<uint32_t>(c);
    // Hashes from 2^31 upwards become negative, so 4294967295 reads as -1.
    return static_cast<int32_t>(h);
}

std::string ImageKeyText(std::string_view head) {
    return std::to_string(ImageKeyHash(engine::ui::Utf8ToUtf16(head)));
}

bool IsImageKeyText(std::string_view text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Writing the value back rejects texts that parse but are never produced, such as "007" or
    // "-0".
    return ec == std::errc() && end == text.data() + text.size() && std::to_string(value) == text;
}

std::optional<int32_t> ParseImageTime(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // from_chars takes a '-' but no '+'; one sign at most either way.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would pass as -5, since from_chars accepts the remaining minus.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses trailing characters, as in "12a", and values out of range, such as 2147483648.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace GameClient
