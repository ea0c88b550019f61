#pragma once
// The number formats of the console texts and of the export files:
// fixed(v, w, d) and int(n, w).
#include <string>

namespace common {

// v with d decimals, right-aligned in a field of w characters; a longer
// result is written whole. A negative d writes scientific notation.
std::string FormatFixed(long double v, int width, int decimals);

// n right-aligned in a field of w characters; a longer result is written whole.
std::string FormatInt(long n, int width);

}  // namespace common
