// The tags by which the level layer finds its long-lived children again, and the tags of the
// actions it stops later. The node tags show in the scene dump that outside tools read, so a
// value, once given, stays.
#pragma once

#include <array>

namespace game {

// Children of the level layer.
namespace level_node {
inline constexpr int kShooter = 1;             // the robot
inline constexpr int kAimPoint = 2;            // the invisible pixel every shot is measured from
inline constexpr int kCrosshair = 3;           // drawn beside the aim point
inline constexpr int kLeftCheckZone = 100;     // pieces leave here; an apple here costs the run
inline constexpr int kFirstBackground = 101;   // the endless background's left half
inline constexpr int kSecondBackground = 102;  // and its right half
inline constexpr int kShooterCheckZone = 104;  // an apple reaching it costs the run
inline constexpr int kScoreLabel = 105;
inline constexpr int kStartPrompt = 106;  // tap anywhere: its tap builds the course
inline constexpr int kAttemptLabel = 107;
inline constexpr int kPanelBestScoreLabel = 108;
inline constexpr int kPanelRunScoreLabel = 109;
inline constexpr int kMenuButton = 110;       // both panels: to the level select
inline constexpr int kRetryButton = 111;      // game-over panel: the same level again
inline constexpr int kNextLevelButton = 112;  // clear panel
inline constexpr int kClearBall = 113;        // hidden; the shine shower falls towards it

// A child found by tag is the first one carrying it, so two nodes must never share one; a new
// tag joins this list.
inline constexpr std::array kAll = {
    kShooter,         kAimPoint,         kCrosshair,           kLeftCheckZone,
    kFirstBackground, kSecondBackground, kShooterCheckZone,    kScoreLabel,
    kStartPrompt,     kAttemptLabel,     kPanelBestScoreLabel, kPanelRunScoreLabel,
    kMenuButton,      kRetryButton,      kNextLevelButton,     kClearBall,
};
consteval bool allDistinct() {
  for (std::size_t i = 0; i < kAll.size(); ++i) {
    for (std::size_t j = i + 1; j < kAll.size(); ++j) {
      if (kAll[i] == kAll[j]) return false;
    }
  }
  return true;
}
static_assert(allDistinct(), "two level nodes share a tag");
}  // namespace level_node

// Actions the level stops by tag once the run is over.
namespace level_action {
inline constexpr int kFirstBackgroundScroll = 1000;
inline constexpr int kSecondBackgroundScroll = 1001;
}  // namespace level_action

}  // namespace game
