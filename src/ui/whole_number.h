// Layout values that become whole numbers. A layout or a script may hand a component any float,
// NaN and infinities included, and converting such a value straight to an int is undefined; these
// conversions give a defined answer for every value.
#pragma once

#include <climits>
#include <cmath>

// v truncated toward zero; NaN gives 0 and a value beyond the int range the nearer end of it.
inline int TruncatedInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
