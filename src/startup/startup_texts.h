// The texts the start-up screens build from numbers: megabytes with two decimals and group
// separators ("{0:N2}"), and the resource version shown as three parts.
#pragma once

#include <cstdint>
#include <string>

namespace GameClient {

// "{0:N2}" of the composite format, always with ',' between groups of three digits and '.'
// before two decimals, whatever the machine's locale: 1234.5 gives "1,234.50".
std::string FormatN2(double value);
// Fills "{0:N2}" and "{1:N2}" (and plain "{0}", "{1}") placeholders of a text.
std::string FormatWithN2(const std::string& pattern, double arg0, double arg1 = 0);
// The stored version v shown as "{0}.{1}.{2}" with v / 1000000000, (v mod 1000000000) /
// 10000000 and v mod 10000000, in integer arithmetic: 1020000003 gives "1.2.3".
std::string ResVersionText(int32_t v);

}  // namespace GameClient
