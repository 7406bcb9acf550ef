// Byte sequences and the characters every reader of UTF-8 in the program must make of them:
// each maximal ill-formed subpart becomes one U+FFFD, and nothing after it is swallowed. The
// UI text, the voice bridge and the ASCII text form of the MD5 all run this one table.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/utf8.h"

namespace test_utf8 {

struct Case {
    const char* name;
    std::string bytes;
    std::u32string chars;
};

inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"empty", "", U""},
        {"ascii", "abc", U"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"\u00E9\u4E2D\U0001F600"},
        {"edges of the ranges", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         U"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
        {"stray continuation",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"two stray continuations", "\x80\xBF", U"\uFFFD\uFFFD"},
        {"overlong slash, two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"C1 lead",
         "\xC1\xBF"
         "x",
         U"\uFFFD\uFFFDx"},
        {"overlong, three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"overlong, four bytes", "\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead F5",
         "\xF5\x80"
         "a",
         U"\uFFFD\uFFFDa"},
        {"never a lead", "\xFF\xFE", U"\uFFFD\uFFFD"},
        {"stray lead before ascii",
         "\xE4"
         "abc",
         U"\uFFFDabc"},
        {"stray four-byte lead before ascii",
         "\xF0"
         "abc",
         U"\uFFFDabc"},
        {"cut short, then ascii",
         "\xE4\xB8"
         "x",
         U"\uFFFDx"},
        {"cut short, then a lead", "\xF0\x9F\x98\xE4\xB8\xAD", U"\uFFFD\u4E2D"},
        {"cut short at the end", "ok\xF0\x9F\x98", U"ok\uFFFD"},
        {"lead at the end", "ok\xC3", U"ok\uFFFD"},
        {"NUL is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    return cases;
}

// The expected characters as UTF-16 code units and as UTF-8 bytes.
inline std::u16string ToUtf16(const std::u32string& chars) {
    std::u16string out;
    for (char32_t c : chars) {
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// The encoder is the program's own: it is checked against literal bytes by the UI text's tests.
inline std::string ToUtf8(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) engine::AppendUtf8(out, c);
    return out;
}

}  // namespace test_utf8
