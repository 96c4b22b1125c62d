// The runner's own decimal text agrees with the C++ library's to_chars and from_chars, which the
// WebAssembly build lacks.
#include "decimal_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

namespace ro::headless {
namespace {

// Gives the reference value: the shortest decimal that names this float, read back as a double.
// That is not the same as widening the float: 0.1f comes back as 0.1, while a plain cast gives
// about 0.10000000149. The buffer is ample, as a long result such as -3.4028235e+38 takes 14
// characters.
double viaToChars(float f) {
  char buf[32];
  const auto printed = std::to_chars(buf, buf + sizeof buf, f);
  double d = f;
  std::from_chars(buf, printed.ptr, d);
  return d;
}

TEST(ShortestDecimal, IsTheShortestDecimalToCharsPrints) {
  std::vector<float> values = {0.0f,        -0.0f,       1.0f,        0.1f,          240.2f,
                               1.5f,        400.0f,      1e-45f,      3.4028235e38f, 0.007f,
                               1.0f / 3.0f, -282.84271f, 16777216.0f, 1e10f};
  // Every power of two, where a float's interval is lopsided and the nearest short decimal can
  // fall outside it.
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int i = 0; i < 200000; ++i) {
    // Random bits rather than random values reach the whole exponent range, subnormals included.
    // Patterns with all exponent bits set are infinities or NaNs, which are dropped below.
    const std::uint32_t bits = random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  // Sixtieths from -800 to 800.
  for (int i = -48000; i <= 48000; ++i) values.push_back(static_cast<float>(i) / 60.0f);
  for (const float f : values) {
    ASSERT_EQ(shortestDecimal(f), viaToChars(f)) << std::hexfloat << f;
  }
}

TEST(ParseDecimal, ReadsWhatFromCharsReads) {
  const char* cases[] = {"0",
                         "12",
                         "-3.25",
                         "1e3",
                         "1E-2",
                         ".5",
                         "5.",
                         "-.5",
                         "inf",
                         "-inf",
                         "nan",
                         "1e400",
                         "1e-400",
                         "+1",
                         " 1",
                         "1 ",
                         "0x10",
                         "1e",
                         "--1",
                         "-",
                         "",
                         "1.2.3",
                         "e5",
                         "infinity",
                         "0.000000000000000000001",
                         "123456789012345678901234567890"};
  for (const char* text : cases) {
    double want = 0;
    const std::string_view s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), want);
    // from_chars also succeeds on a prefix: "1 " and "1e" both give 1 and stop early. Only text
    // used up to its end counts as read, and "1e400" fails through its out-of-range error.
    const bool fromCharsReads = ec == std::errc() && end == s.data() + s.size();
    const auto got = parseDecimal(s);
    ASSERT_EQ(got.has_value(), fromCharsReads) << "'" << text << "'";
    // NaN never equals itself, so for "nan" only the fact that it was read is compared.
    if (got && !std::isnan(want)) {
      EXPECT_EQ(*got, want) << text;
    }
  }
}

}  // namespace
}  // namespace ro::headless
