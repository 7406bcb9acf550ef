#include "ui/markup_scan.h"

#include <cstdint>

namespace {
constexpr size_t kNone = static_cast<size_t>(-1);

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLowerHex(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f'); }

// For every position i (0 to n), the first position at or after i where `needle` begins, or
// kNone. One pass from the end; each position compares at most the needle's length.
std::vector<size_t> NextOccurrence(std::u16string_view text, std::u16string_view needle) {
    std::vector<size_t> next(text.size() + 1, kNone);
    for (size_t i = text.size(); i-- > 0;)
        next[i] = text[i] == needle[0] && text.substr(i, needle.size()) == needle ? i : next[i + 1];
    return next;
}
}  // namespace

std::vector<MarkupMatch> FindEmojiCodes(std::u16string_view text) {
    std::vector<MarkupMatch> out;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (text[i] != u'[') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && IsDigit(text[j])) ++j;
        if (j > i + 1 && j < n && text[j] == u']') {
            out.push_back({i, j + 1 - i});
            i = j + 1;
        } else {
            i = j;  // the digits between cannot start a match; text[j] may
        }
    }
    return out;
}

std::vector<UnderlineMatch> FindUnderlineTags(std::u16string_view text) {
    static constexpr std::u16string_view kOpen = u"<under=#";
    static constexpr std::u16string_view kClose = u"</under>";
    static constexpr size_t kHeader = 15;  // <under=#rrggbb>
    std::vector<UnderlineMatch> out;
    const size_t n = text.size();
    if (n < kHeader + 1 + kClose.size()) return out;
    const std::vector<size_t> nextClose = NextOccurrence(text, kClose);
    const std::vector<size_t> nextSlash = NextOccurrence(text, u"</");
    const std::vector<size_t> nextFeed = NextOccurrence(text, u"\n");
    size_t p = 0;
    while (p + kHeader < n) {
        bool open = text.substr(p, kOpen.size()) == kOpen && text[p + 14] == u'>';
        for (size_t k = 8; open && k < 14; ++k) open = IsLowerHex(text[p + k]);
        if (open) {
            // The lazy group takes at least one code unit and ends at the first closing tag after
            // it; a line feed before that tag leaves no match here.
            size_t close = nextClose[p + kHeader + 1];
            size_t feed = nextFeed[p + kHeader];
            if (close != kNone && (feed == kNone || feed >= close)) {
                UnderlineMatch m;
                m.pos = p;
                m.len = close + kClose.size() - p;
                m.contentEnd = nextSlash[p + 1];
                out.push_back(m);
                p = close + kClose.size();
                continue;
            }
        }
        ++p;
    }
    return out;
}

std::vector<LinkMatch> FindLinkTags(std::u16string_view text) {
    static constexpr std::u16string_view kOpen = u"<link color=#";
    static constexpr std::u16string_view kClose = u"</link>";
    std::vector<LinkMatch> out;
    const size_t n = text.size();
    if (n < kOpen.size() + 1 + kClose.size()) return out;
    const std::vector<size_t> nextGt = NextOccurrence(text, u">");
    const std::vector<size_t> nextClose = NextOccurrence(text, kClose);
    size_t p = 0;
    while (p + kOpen.size() < n) {
        if (text.substr(p, kOpen.size()) != kOpen) {
            ++p;
            continue;
        }
        // Both groups are lazy: the colour ends at the first '>' that some "</link>" follows,
        // which is the first '>' of all when any does, and the text at the first "</link>" after
        // it. When none follows, no later opening tag can match either.
        size_t gt = nextGt[p + kOpen.size()];
        if (gt == kNone) break;
        size_t close = nextClose[gt + 1];
        if (close == kNone) break;
        LinkMatch m;
        m.pos = p;
        m.len = close + kClose.size() - p;
        m.colourPos = p + kOpen.size();
        m.colourLen = gt - m.colourPos;
        m.textPos = gt + 1;
        m.textLen = close - m.textPos;
        out.push_back(m);
        p = close + kClose.size();
    }
    return out;
}
