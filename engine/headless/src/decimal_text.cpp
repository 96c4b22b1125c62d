#include "decimal_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ro::headless {

namespace {

// `digits` × 10^exponent as text strtod and strtof read.
std::string decimal(std::int64_t digits, int exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%lde%d", static_cast<long>(digits), exponent);
  return text;
}

// to_chars prints the shorter of the fixed and the scientific form, the fixed one on a tie. A
// whole number in the fixed form shows all its digits, and then the nearest such digits are the
// float's own (every float that large is whole): 134217728, not 134217730.
bool fixedWins(std::int64_t digits, int exponent) {
  while (digits % 10 == 0) digits /= 10, ++exponent;
  if (exponent < 0) return false;  // fractional digits: both forms hold the same digits
  int count = 0;
  for (std::int64_t d = digits; d > 0; d /= 10) ++count;
  const int scientificExponent = exponent + count - 1;
  const int fixedLength = scientificExponent + 1;
  const int scientificLength =
      count + (count > 1 ? 1 : 0) + 2 + (scientificExponent >= 100 ? 3 : 2);
  return fixedLength <= scientificLength;
}

}  // namespace

double shortestDecimal(float value) {
  if (!std::isfinite(value) || value == 0) return value;
  const bool negative = value < 0;
  const float magnitude = std::fabs(value);
  for (int precision = 1; precision <= 9; ++precision) {
    // The nearest decimal of this many digits, and its neighbours one unit away: near a power of
    // two the float's interval is lopsided, so the nearest may miss it while a neighbour hits.
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(magnitude));
    // "d.ddde±x": the digits without the point, and the exponent of the last one.
    std::int64_t digits = 0;
    const char* at = text;
    for (; *at != 'e'; ++at) {
      if (*at != '.') digits = digits * 10 + (*at - '0');
    }
    const int exponent = std::atoi(at + 1) - (precision - 1);
    // printf rounds exactly, ties to even, as to_chars chooses among equally short ones; a
    // neighbour can only be wanted when the nearest misses, and then only one of them can hit.
    for (const std::int64_t candidate : {digits, digits - 1, digits + 1}) {
      if (candidate <= 0) continue;
      const std::string t = decimal(candidate, exponent);
      if (std::strtof(t.c_str(), nullptr) != magnitude) continue;
      const double d = std::strtod(t.c_str(), nullptr);
      const double printed = fixedWins(candidate, exponent) ? std::nearbyint(magnitude) : d;
      return negative ? -printed : printed;
    }
  }
  return value;  // nine digits always read back; not reached
}

std::optional<double> parseDecimal(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  // strtod would take these; from_chars does not.
  if (body.empty() || body.front() == '+' || body.front() == '-' ||
      std::isspace(static_cast<unsigned char>(body.front()))) {
    return std::nullopt;
  }
  for (const char c : body) {
    if (c == 'x' || c == 'X' || c == 'p' || c == 'P') return std::nullopt;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  // Out of range either way (from_chars refuses what strtod rounds to infinity or to zero).
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace ro::headless
