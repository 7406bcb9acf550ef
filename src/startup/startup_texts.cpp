/*
 * Builds display texts with integer arithmetic and explicit separators, so the locale has no
 * influence.
 */
#include "startup/startup_texts.h"

#include <cmath>
#include <cstdio>

namespace GameClient {

std::string FormatN2(double value) {
    // NaN and the infinities have no meaningful llround result, so they show as 0.00.
    if (!std::isfinite(value)) value = 0;
    bool negative = value < 0;
    // Round half away from zero on the hundredths, as the composite format does.
    long long hundredths = static_cast<long long>(std::llround(std::fabs(value) * 100.0));
    long long whole = hundredths / 100;
    int frac = static_cast<int>(hundredths % 100);
    std::string digits = std::to_string(whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234 that is
        // before the 2.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02d", frac);
    // The sign is dropped when rounding leaves nothing: -0.004 gives "0.00".
    return (negative && hundredths != 0 ? "-" : "") + grouped + tail;
}

std::string FormatWithN2(const std::string& pattern, double arg0, double arg1) {
    std::string out = pattern;
    auto replace = [&out](const std::string& from, const std::string& to) {
        // The search resumes behind the inserted text, so that text is never scanned again.
        for (size_t pos = out.find(from); pos != std::string::npos; pos = out.find(from, pos + to.size()))
            out.replace(pos, from.size(), to);
    };
    replace("{0:N2}", FormatN2(arg0));
    replace("{1:N2}", FormatN2(arg1));
    return out;
}

std::string ResVersionText(int32_t v) {
    return std::to_string(v / 1000000000) + "." + std::to_string((v % 1000000000) / 10000000) + "." +
           std::to_string(v % 10000000);
}

}  // namespace GameClient
