// Any bytes in: the script parser must not crash, must either accept every line or name one
// bad line inside the text in a short printable message, and what it accepts must be sane to
// run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../fuzz_checks.h"
#include "ro/headless/script.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ro::headless::Script script = ro::headless::parseScript(text);
  const std::size_t lines = fuzz::lineCount(text);
  if (script.error) {
    require(script.commands.empty());
    require(script.error->line >= 1 && static_cast<std::size_t>(script.error->line) <= lines);
    require(!script.error->message.empty());
    // The message reaches a terminal: short whatever the line held, and no byte of it acts there.
    require(script.error->message.size() <= 256);
    for (const char c : script.error->message) {
      require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    }
    return 0;
  }
  int previousLine = 0;
  for (const auto& command : script.commands) {
    require(command.line >= previousLine && static_cast<std::size_t>(command.line) <= lines);
    previousLine = command.line;
    require(command.ticks >= 0);
    require(std::isfinite(command.point.x) && std::isfinite(command.point.y));
  }
  return 0;
}
