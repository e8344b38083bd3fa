// Floats to text and back, as std::to_chars and std::from_chars do: the shortest text that
// reads back as the same float, and a strict reading of the whole text. The browser build's
// C++ library has only the integer forms; there the same results come from printf and strtof.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace gh {

// The shortest text that reads back as v (fixed or exponent form, whichever is shorter; a
// tie takes the fixed one), as std::to_chars(first, last, v) writes it.
std::string ShortestFloatText(float v);

// Reads the whole of `text` as std::from_chars(first, last, out) does (general format); an
// error code, and `out` untouched, when it is not all a float or is out of range.
std::errc ReadFloat(std::string_view text, float& out);

} // namespace gh
