/*
 * Plays one run of a course tick by tick, without drawing, from the touches it is given. Each tick
 * applies touches first, then the update that moves the shooter and the course, then the timers. A
 * shot therefore meets the frame left by the tick before. Pieces are never erased: gone_ marks
 * them by index, and positions are looked up in the PlayField by piece and frame.
 */
#include "course_check/model_run.h"

#include <stdexcept>

#include "ro/stage.h"

namespace course_check {

// Adds up whole ticks as a running clock would, so rounding builds up the same way; the tolerance
// stops a sum just short of the target from costing one more tick. The body runs first, so even 0
// seconds takes one tick. With ticks of 1/60 s, 1.0 s would take 60.
int ticksUntilDue(double seconds) {
  constexpr double kTolerance = 1e-6;
  double elapsed = 0;
  int ticks = 0;
  do {
    elapsed += ro::Stage::kTickSeconds;
    ++ticks;
  } while (elapsed + kTolerance < seconds);
  return ticks;
}

void ModelRun::Timer::request(std::int64_t now, double seconds) {
  if (!due) due = now + ticksUntilDue(seconds);  // a pending timer keeps its first expiry
}

ModelRun::ModelRun(const PlayField& field) : field_(field), gone_(field.pieces().size()) {}

bool ModelRun::present(int piece) const {
  return built_ && !gone_[static_cast<std::size_t>(piece)];
}

void ModelRun::tick(std::span<const Touch> touches) {
  ++tick_;
  for (const Touch& t : touches) {
    if (t.down) {
      touchBegan(t.at);
    } else {
      shooter_.touchState = game::kTouchReleased;
    }
  }
  update();
  // Runs after the update, so a new course stays at frame 0 for the rest of this tick and first
  // moves in the next one.
  if (buildTimer_.fires(tick_)) {
    buildTimer_.due.reset();
    buildCourse();
  }
  if (clearTimer_.fires(tick_)) {
    clearTimer_.due.reset();
    // The gold apple's delay can still be cut short: a pipe hit or an apple lost meanwhile stops
    // the scroll, and then no clear is recorded.
    if (scrolling_) {
      clearTick_ = tick_;
      canShoot_ = false;
      shooter_.shooterMoving = false;
    }
  }
}

void ModelRun::touchBegan(ro::Vec2 at) {
  shooter_.touchState = game::kTouchHeld;
  if (canShoot_) shoot();
  if (promptShown_ && field_.promptBox().contains(at)) {
    buildTimer_.request(tick_, 0.01);
    promptShown_ = false;
  }
}

void ModelRun::shoot() {
  if (!built_) return;
  const PlayField::Shot shot = field_.shotAt(shooter_.flight.y);
  // A pipe hit does not return early, so the same shot can still take apples below. gameOver_
  // becomes lost_ in this tick's update.
  for (const auto* list : {&field_.heads(), &field_.bodies()}) {
    for (int piece : *list) {
      if (!present(piece) || !field_.hits(shot, piece, frame_)) continue;
      scrolling_ = false;
      shooter_.shooterMoving = false;
      canShoot_ = false;
      gameOver_ = true;
    }
  }
  for (const auto* list : {&field_.apples(), &field_.goldApples()}) {
    bool struck = false;
    for (int piece : *list) {
      if (!present(piece) || !field_.hits(shot, piece, frame_)) continue;
      gone_[static_cast<std::size_t>(piece)] = true;
      struck = true;
      if (list == &field_.goldApples()) clearTimer_.request(tick_, 1.0);
    }
    // One point per list, however many of its apples the shot struck.
    if (struck) ++score_;
  }
}

void ModelRun::update() {
  shooter_.frame();
  if (scrolling_) {
    if (built_) {
      ++frame_;
      // Placements exist for frames 0 to frameCount() - 1 only, so this must stop the run before
      // the zone checks look one up.
      if (frame_ >= field_.frameCount()) throw std::out_of_range("the run outlasts its course");
    }
  } else {
    buildTimer_.due.reset();
  }
  if (!built_) return;
  removeOneAtZone(field_.heads());
  removeOneAtZone(field_.bodies());
  checkApplesAtZones(field_.apples());
  checkApplesAtZones(field_.goldApples());
  if (gameOver_) {
    lost_ = true;
    gameOver_ = false;
  }
}

// Removes at most one piece per call, the last match in list order; others touching the zone wait
// for later frames.
void ModelRun::removeOneAtZone(const std::vector<int>& list) {
  int candidate = -1;
  for (int piece : list) {
    if (present(piece) && field_.touchesLeftZone(piece, frame_)) candidate = piece;
  }
  if (candidate >= 0) gone_[static_cast<std::size_t>(candidate)] = true;
}

void ModelRun::checkApplesAtZones(const std::vector<int>& list) {
  int candidate = -1;
  for (int piece : list) {
    if (present(piece) && field_.touchesAZone(piece, frame_)) candidate = piece;
  }
  if (candidate < 0) return;
  gone_[static_cast<std::size_t>(candidate)] = true;
  scrolling_ = false;
  canShoot_ = false;
  shooter_.shooterMoving = false;
  lost_ = true;
}

void ModelRun::buildCourse() {
  built_ = true;
  frame_ = 0;
}

}  // namespace course_check
