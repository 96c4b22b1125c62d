// Any bytes in, as a replay from the internet may be: the reader must not crash or run long,
// must name one problem at a line inside the text or accept it, and what it accepts must be a
// run of one of its formats and of this game's rules, within every bound, whose one text is
// exactly the text read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../fuzz_checks.h"
#include "levels/level_table.h"
#include "replay/replay_format.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const game::ReplayRead read = game::parseReplay(text);
  const std::size_t lines = fuzz::lineCount(text);
  if (!read.replay) {
    require(!read.problem.empty() && read.problem.find('\n') == std::string::npos);
    require(read.line >= 0 && static_cast<std::size_t>(read.line) <= lines + 1);
    return 0;
  }
  const game::Replay& r = *read.replay;
  require(read.problem.empty() && !read.unsupported);
  require(game::formatReplay(r) == text);
  require(r.format == 1 || r.format == game::kReplayFormatVersion);
  require(r.rules == game::kRulesVersion);
  require(r.format >= 2 || r.stateHashes.empty());
  require(r.stateHashes.size() <= game::kMaxReplayStateHashes);
  require(r.level >= 1 && r.level <= game::kLevelCount);
  require(r.ticks >= 1 && r.ticks <= game::kMaxReplayTicks);
  require(r.score >= 0 &&
          static_cast<std::size_t>(r.score) <= game::levelRecord(r.level)->course.size());
  require(r.events.size() <= game::kMaxReplayEvents);
  std::int64_t previous = 1;
  for (const game::ReplayEvent& e : r.events) {
    require(e.tick >= previous && e.tick <= r.ticks);
    previous = e.tick;
  }
  return 0;
}
