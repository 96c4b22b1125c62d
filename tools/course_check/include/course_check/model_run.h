// One run of a level played on the model instead of the scene, tick by tick in the engine's
// order: the touches of the tick, then the frame update, then the timers. It follows what the
// scene does that matters to play (the robot, the scroll, shots, pieces leaving, losses and the
// clear) and nothing that is only seen or heard.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "course_check/play_field.h"
#include "course_check/shooter_motion.h"

namespace course_check {

struct Touch {
  bool down;  // else the touch ends
  ro::Vec2 at;
};

class ModelRun {
 public:
  explicit ModelRun(const PlayField& field);

  // Runs the next tick, with the touches that were queued for it.
  void tick(std::span<const Touch> touches = {});

  std::int64_t tickIndex() const { return tick_; }
  const ShooterMotion& shooter() const { return shooter_; }
  bool built() const { return built_; }
  // Scroll steps the course has made since it was built.
  int frame() const { return frame_; }
  // Built and neither shot nor removed.
  bool present(int piece) const;
  ro::Vec2 position(int piece) const { return field_.position(piece, frame_); }

  int score() const { return score_; }
  bool scrolling() const { return scrolling_; }
  bool lost() const { return lost_; }
  // The tick whose timers ran the clear (and wrote the clear key).
  std::optional<std::int64_t> clearTick() const { return clearTick_; }

 private:
  struct Timer {
    std::optional<std::int64_t> due;
    void request(std::int64_t now, double seconds);
    bool fires(std::int64_t now) const { return due && *due == now; }
  };

  void touchBegan(ro::Vec2 at);
  void shoot();
  void update();
  void removeOneAtZone(const std::vector<int>& list);
  void checkApplesAtZones(const std::vector<int>& list);
  void buildCourse();

  const PlayField& field_;
  std::int64_t tick_ = 0;
  ShooterMotion shooter_;
  bool promptShown_ = true;
  bool built_ = false;
  int frame_ = 0;
  std::vector<bool> gone_;
  int score_ = 0;
  bool scrolling_ = true;
  bool canShoot_ = true;
  bool gameOver_ = false;
  bool lost_ = false;
  Timer buildTimer_, clearTimer_;
  std::optional<std::int64_t> clearTick_;
};

// How many ticks after the one that asks a timer for `seconds` fires it: timers start counting
// in the next tick and sum their time in double, with the engine's microsecond of tolerance.
int ticksUntilDue(double seconds);

}  // namespace course_check
