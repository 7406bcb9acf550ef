// The shell's rule for numbers in stored and received texts, written out plainly for the fuzz
// targets to hold the parsers to: white space around, at most one sign ('-' only where the type
// has negative values), decimal digits, and a value inside the type.
#pragma once

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "fuzz_support.h"

namespace shellfuzz {

template <class T>
std::optional<T> StrictDecimal(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || (negative && std::is_unsigned_v<T>)) return std::nullopt;
    // Magnitudes up to 2^64 fit; anything longer is out of every type's range.
    unsigned __int128 magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > (static_cast<unsigned __int128>(1) << 64)) return std::nullopt;
    }
    const __int128 value = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    if (value < static_cast<__int128>(std::numeric_limits<T>::min()) ||
        value > static_cast<__int128>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(value);
}

template <class T>
void CheckNumber(const char* parser, const std::string& text, const std::optional<T>& got,
                 const std::optional<T>& want) {
    if (got == want) return;
    auto show = [](const std::optional<T>& v) { return v ? std::to_string(*v) : std::string("none"); };
    Fail(std::string(parser) + "(\"" + text + "\") gives " + show(got) + ", not " + show(want));
}

}  // namespace shellfuzz
