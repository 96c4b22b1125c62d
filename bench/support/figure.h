// How a benchmark states a result for the report: one line that tools/bench-report.sh turns into
// a row of the README's table, the measure beside the reference taken in the same run.
//
//   figure | what | measured | reference | goal | met
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ro::bench {

inline void printFigure(const std::string& what, const std::string& measured,
                        const std::string& reference, const std::string& goal, bool met) {
  std::printf("figure | %s | %s | %s | %s | %s\n", what.c_str(), measured.c_str(),
              reference.c_str(), goal.c_str(), met ? "yes" : "**no**");
  std::fflush(stdout);
}

inline std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Median and maximum of timed samples (any unit).
struct Spread {
  double median = 0;
  double max = 0;
};

inline Spread spreadOf(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.back()};
}

}  // namespace ro::bench
