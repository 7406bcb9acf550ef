// The mark-up scans of the rich text (emoji codes and underline spans) against std::wregex doing
// the same matching, on two texts: a chat log of ordinary messages, and a run of opening tags
// that are never closed, where a regular expression tries every opening tag up to the end of the
// line while the scanners look forward through their tables once.
#include <cstdio>
#include <regex>
#include <string>

#include "bench/core/timing.h"
#include "ui/markup_scan.h"

namespace {
std::u16string ChatLog(size_t units) {
    static const std::u16string lines[] = {
        u"Hi there [1] see you at the gate [12]\n",
        u"<under=#ff8800>Join my team</under> before nine, [3][3]\n",
        u"the raid starts at <under=#00ff00>the north tower</under> [7]\n",
        u"no mark-up on this line at all, just words and more words\n",
    };
    std::u16string s;
    for (size_t i = 0; s.size() < units; ++i) s += lines[i % 4];
    return s;
}

std::u16string Unclosed(size_t units) {
    std::u16string s;
    while (s.size() < units) s += u"<under=#000000>[12";
    return s;
}

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

size_t Scan(const std::u16string& text) { return FindEmojiCodes(text).size() + FindUnderlineTags(text).size(); }

size_t RegexScan(const std::wstring& text) {
    static const std::wregex emoji(L"\\[[0-9]+\\]");
    static const std::wregex under(L"<under=#[0-9a-f]{6}>([^\\n]+?)</under>");
    size_t n = 0;
    for (std::wsregex_iterator it(text.begin(), text.end(), emoji), end; it != end; ++it) ++n;
    for (std::wsregex_iterator it(text.begin(), text.end(), under), end; it != end; ++it) ++n;
    return n;
}

void Figure(const char* figure, const std::u16string& text, int rounds) {
    const std::wstring wide = Wide(text);
    size_t found = 0, expected = RegexScan(wide);
    bench::Pair p = bench::MedianOfTurns(
        rounds, [&] { found = Scan(text); }, [&] { RegexScan(wide); });
    if (found != expected) {
        std::fprintf(stderr, "%s: %zu matches, std::wregex found %zu\n", figure, found, expected);
        std::exit(1);
    }
    double units = static_cast<double>(text.size());
    double ns = p.candidate * 1e9 / units, baseNs = p.baseline * 1e9 / units;
    std::printf("%s: %zu code units, %zu matches\n", figure, text.size(), found);
    bench::PrintFigure(figure, ns, "ns/unit", "std_wregex", baseNs, baseNs / ns);
}
}  // namespace

int main() {
    Figure("markup_scan_chat", ChatLog(64 * 1024), 15);
    Figure("markup_scan_unclosed", Unclosed(4 * 1024), 9);
    return 0;
}
