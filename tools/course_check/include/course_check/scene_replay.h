// The proof of a schedule: its script played through the real level scene, started the way
// `--level N` starts it, and what the scene stored, showed and kept at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace course_check {

struct SceneOutcome {
  bool cleared = false;                   // LV<n>CLEAR is 1
  std::optional<std::int64_t> clearTick;  // the tick whose clear check wrote it
  int score = 0;                          // the score label at the end
  int bestScore = 0;                      // the level's stored best score
  std::string background;                 // the look the scene drew, by its background image
  std::string replay;                     // the replay the scene kept of the run, if it ended
  std::string problem;                    // set when the script could not be played
};

SceneOutcome replayInScene(std::string_view script, int level, const std::filesystem::path& assets,
                           std::int64_t clockSeconds);

}  // namespace course_check
