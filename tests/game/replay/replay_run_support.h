// Runs of the real game on the headless platform, recorded and replayed the way the binary plays
// them (`--headless --script`, `--replay FILE --headless`), with their traces as lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ro/stage.h"

namespace game::test {

using Lines = std::vector<std::string>;

// The course checker's proven schedule for a level, as a runner script (made once per level).
const std::string& checkerScript(int level);
// The replay the checker keeps of that schedule's proof.
const std::string& checkerReplay(int level);

// `robo-orchard --headless --script` with `--level level` (0: from the loading screen) on the
// data folder given, the clock at `clock`.
Lines playScript(std::string_view script, int level, const std::filesystem::path& dataDir,
                 std::int64_t clock = 1000);

struct Replayed {
  Lines trace;
  std::optional<std::string> mismatch;
};
// `robo-orchard --replay FILE --headless`; `beforeTick` may meddle before each tick.
Replayed replayHeadless(const std::string& replayText,
                        const std::function<void(ro::Stage&)>& beforeTick = {});

// The lines stamped with ticks first … last.
Lines ticksBetween(const Lines& trace, std::int64_t first, std::int64_t last);
// The same lines with `by` taken off every tick.
Lines shifted(const Lines& trace, std::int64_t by);

}  // namespace game::test
