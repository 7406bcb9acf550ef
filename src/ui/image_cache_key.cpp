/*
 * Splits a picture's address into a head and a time stamp text, turns the head into a decimal hash
 * key, and judges from two stamps whether a copy must be fetched again. The head from Split is
 * what ImageKeyText hashes, and the time text is read through ParseImageTime inside
 * ImageTimeOutdated. The functions work on their arguments alone and keep no state.
 */
#include "ui/image_cache_key.h"

#include <charconv>

#include "platform/ui/utf.h"

namespace GameClient {

namespace {

// The first place of `mark` (lower-case letters and signs) in text at or after `from`, in any
// letter case.
size_t FindAnyCase(std::string_view text, std::string_view mark, size_t from = 0) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Adding to i, rather than subtracting the sizes, keeps a mark longer than the text from
    // wrapping round: the loop then does not run.
    for (size_t i = from; i + mark.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < mark.size() && lower(text[i + k]) == mark[k]) ++k;
        if (k == mark.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

ImageAddress ImageAddress::Split(const std::string& url) {
    static constexpr std::string_view kMark = "?time=", kParameter = "&time=";
    ImageAddress a;
    if (size_t first = FindAnyCase(url, kMark); first != std::string::npos) {
        const size_t start = first + kMark.size();
        // A second mark ends the stamp, and what follows it lands in neither part:
        // "a.png?time=100?time=200" gives head "a.png" and time "100".
        const size_t next = FindAnyCase(url, kMark, start);
        a.head = url.substr(0, first);
        a.time = url.substr(start, (next == std::string::npos ? url.size() : next) - start);
        a.hasTime = true;
        return a;
    }
    const size_t query = url.find('?');
    // The search starts at the '?', so an "&time=" earlier in the address stays part of the head.
    const size_t parameter = query == std::string::npos ? query : FindAnyCase(url, kParameter, query);
    if (parameter == std::string::npos) {
        a.head = url;
        return a;
    }
    const size_t start = parameter + kParameter.size();
    size_t end = url.find_first_of("&#", start);
    if (end == std::string::npos) end = url.size();
    // What follows the parameter is joined back on: "a.png?v=2&time=100&w=3" gives the head
    // "a.png?v=2&w=3".
    a.head = url.substr(0, parameter) + url.substr(end);
    a.time = url.substr(start, end - start);
    a.hasTime = true;
    return a;
}

int32_t ImageKeyHash(std::u16string_view text) {
    uint32_t h = 0;  // unsigned: the wrap-around modulo 2^32 is defined
    for (char16_t c : text) h = h * 31u + static_cast<uint32_t>(c);
    return static_cast<int32_t>(h);
}

std::string ImageKeyText(std::string_view head) { return std::to_string(ImageKeyHash(engine::ui::Utf8ToUtf16(head))); }

bool IsImageKeyText(std::string_view text) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Writing the number back rejects other spellings of it, such as "007" or "-0", which would
    // otherwise pass for a key.
    return ec == std::errc() && end == text.data() + text.size() && std::to_string(value) == text;
}

std::optional<int64_t> ParseImageTime(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    // from_chars takes a '-' but no '+'; one sign at most either way.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

bool ImageTimeOutdated(std::optional<int64_t> recorded, const ImageAddress& address) {
    // With 100 recorded, a stamp of 86500 is outdated and 86499 is not. The larger-than test must
    // come before the difference, since an older stamp would wrap round to a huge unsigned value.
    static constexpr uint64_t kDay = 86400;
    if (!address.hasTime) return false;
    const std::optional<int64_t> now = ParseImageTime(address.time);
    if (!now || !recorded) return true;
    // Unsigned, so that stamps far apart cannot overflow the difference.
    return *now > *recorded && static_cast<uint64_t>(*now) - static_cast<uint64_t>(*recorded) >= kDay;
}

}  // namespace GameClient
