// Decimal text of floating-point numbers through the C library's correctly rounded printf and
// strtod, which every platform has: the WebAssembly build's C++ library lacks floating-point
// to_chars and from_chars, and both builds must read and write the same digits.
#pragma once

#include <optional>
#include <string_view>

namespace ro::headless {

// The float's shortest decimal that reads back as the same float (the nearest one when several
// are as short), as a double: what std::to_chars would print.
double shortestDecimal(float value);

// A decimal number as std::from_chars reads one in its general format: an optional '-', digits
// with an optional point and exponent, "inf" or "nan"; nothing else ('+', spaces, hex) and
// nothing after it.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace ro::headless
