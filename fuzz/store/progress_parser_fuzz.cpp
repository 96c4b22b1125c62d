// Any bytes in: the parser must not crash, must keep only valid keys, and what it keeps must
// survive a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../fuzz_checks.h"
#include "ro/progress_format.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ro::ParsedProgress parsed = ro::parseProgress(text);

  for (const auto& [key, value] : parsed.values) require(ro::isValidKey(key));
  for (const ro::BadLine& bad : parsed.badLines) {
    require(bad.lineNumber >= 1);
    for (char c : ro::printableLine(bad.text)) require(c >= 0x20 && c < 0x7f);
  }

  const ro::ParsedProgress again = ro::parseProgress(ro::formatProgress(parsed.values));
  require(again.badLines.empty());
  require(again.values == parsed.values);
  return 0;
}
