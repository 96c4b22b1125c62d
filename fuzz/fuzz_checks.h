// What every fuzz target checks with: a property that does not hold ends the run at once, as
// a crash does, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void require(bool holds) {
  if (!holds) std::abort();
}

// The lines of `text`, counted as a parser numbers them: one more than its line breaks.
inline std::size_t lineCount(std::string_view text) {
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace fuzz
