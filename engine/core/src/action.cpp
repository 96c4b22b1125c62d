/*
 * Timed and instant actions that change a node tick by tick, and the factories that build them. A
 * caller runs start() once and then update() with each tick's time; a negative result means the
 * action is still going, while zero or more means it has ended and left that many seconds unused.
 * Sequence and RepeatForever pass that leftover on to what runs next, and Spawn reports the
 * smaller one. Progress lives in the action object, so one object cannot run on two nodes at once.
 */
#include "ro/action.h"

#include <algorithm>
#include <cmath>

#include "ro/node.h"
#include "ro/sprite.h"

namespace ro {

namespace {

// Sixty ticks of 1/60 s must make one second, whatever the rounding of their sum.
constexpr double kTolerance = 1e-6;

// An action that lasts `duration` seconds and is applied at a progress t in [0, 1].
class IntervalAction : public Action {
 public:
  explicit IntervalAction(double duration) : duration_(std::max(0.0, duration)) {}
  double duration() const override { return duration_; }
  void start(Node& target) override {
    elapsed_ = 0;
    onStart(target);
  }
  // The finishing test comes first, so a zero duration never reaches the division. With a duration
  // of 0.04 s and ticks of 1/60 s, the third update finds about 0.05 s elapsed, applies 1.0 and
  // returns about 0.01.
  double update(Node& target, double dt) override {
    elapsed_ += dt;
    if (elapsed_ + kTolerance >= duration_) {
      apply(target, 1.0);
      // The tolerance can end the action a hair early; the clamp keeps that from giving a negative
      // result, which would read as still running.
      return std::max(0.0, elapsed_ - duration_);
    }
    apply(target, elapsed_ / duration_);
    return -1;
  }

 protected:
  virtual void onStart(Node&) {}
  virtual void apply(Node& target, double t) = 0;
  double elapsed_ = 0;

 private:
  double duration_;
};

class MoveTo : public IntervalAction {
 public:
  MoveTo(double s, Vec2 to) : IntervalAction(s), to_(to) {}

 private:
  void onStart(Node& n) override { from_ = n.position(); }
  void apply(Node& n, double t) override {
    // The end point is set as given, since the float interpolation below might round to a
    // neighbouring value.
    if (t >= 1.0) {
      n.setPosition(to_);
      return;
    }
    const float f = static_cast<float>(t);
    n.setPosition(from_.x + (to_.x - from_.x) * f, from_.y + (to_.y - from_.y) * f);
  }
  Vec2 to_;
  Vec2 from_;
};

class RotateBy : public IntervalAction {
 public:
  RotateBy(double s, float delta) : IntervalAction(s), delta_(delta) {}

 private:
  // Each start reads the angle afresh, so under RepeatForever a new round turns on from where the
  // last one ended.
  void onStart(Node& n) override { from_ = n.rotation(); }
  void apply(Node& n, double t) override { n.setRotation(from_ + delta_ * static_cast<float>(t)); }
  float delta_;
  float from_ = 0;
};

// Turns from the current angle to the given one, the long way if that is what it says
// (720 is two full turns from 0).
class RotateTo : public IntervalAction {
 public:
  RotateTo(double s, float to) : IntervalAction(s), to_(to) {}

 private:
  void onStart(Node& n) override { from_ = n.rotation(); }
  void apply(Node& n, double t) override {
    n.setRotation(t >= 1.0 ? to_ : from_ + (to_ - from_) * static_cast<float>(t));
  }
  float to_;
  float from_ = 0;
};

class FadeOut : public IntervalAction {
 public:
  explicit FadeOut(double s) : IntervalAction(s) {}

 private:
  void onStart(Node& n) override { from_ = n.opacity(); }
  void apply(Node& n, double t) override {
    // Scales the starting opacity, not the current one: from 200, t = 0.25 gives 150 and t = 1
    // gives 0.
    n.setOpacity(static_cast<std::uint8_t>(std::lround(from_ * (1.0 - t))));
  }
  std::uint8_t from_ = 255;
};

class Delay : public IntervalAction {
 public:
  explicit Delay(double s) : IntervalAction(s) {}

 private:
  void apply(Node&, double) override {}
};

// Shows the frames in turn on a Sprite; on another kind of node it changes nothing but still takes
// its full time.
class Animate : public Action {
 public:
  Animate(std::vector<ImageRef> frames, double perFrame)
      : frames_(std::move(frames)), perFrame_(std::max(0.0, perFrame)) {}
  double duration() const override { return perFrame_ * static_cast<double>(frames_.size()); }
  void start(Node& target) override {
    elapsed_ = 0;
    sprite_ = dynamic_cast<Sprite*>(&target);
    show(0);
  }
  double update(Node&, double dt) override {
    elapsed_ += dt;
    const double total = duration();
    if (elapsed_ + kTolerance >= total) {
      show(frames_.empty() ? 0 : frames_.size() - 1);
      return std::max(0.0, elapsed_ - total);
    }
    // With 0.1 s per frame, 0.25 s elapsed gives 2.5 and so index 2; the tolerance keeps a sum
    // just short of 0.3 from showing index 2 for one tick more. A zero perFrame_ has already ended
    // above.
    show(static_cast<std::size_t>(std::floor(elapsed_ / perFrame_ + kTolerance)));
    return -1;
  }

 private:
  void show(std::size_t index) {
    if (sprite_ == nullptr || frames_.empty()) return;
    index = std::min(index, frames_.size() - 1);
    if (sprite_->image() != frames_[index]) sprite_->setImage(frames_[index]);
  }
  std::vector<ImageRef> frames_;
  double perFrame_;
  double elapsed_ = 0;
  Sprite* sprite_ = nullptr;
};

// Instant actions do their work and hand back all the time they were given.
class Instant : public Action {
 public:
  double duration() const override { return 0; }
  void start(Node&) override {}
  double update(Node& target, double dt) override {
    perform(target);
    return dt;
  }

 protected:
  virtual void perform(Node& target) = 0;
};

class Hide : public Instant {
  void perform(Node& n) override { n.setVisible(false); }
};
class Show : public Instant {
  void perform(Node& n) override { n.setVisible(true); }
};
class RemoveSelf : public Instant {
  void perform(Node& n) override { n.removeFromParent(true); }
};
class Callback : public Instant {
 public:
  explicit Callback(std::function<void(Node&)> fn) : fn_(std::move(fn)) {}

 private:
  void perform(Node& n) override {
    if (fn_) fn_(n);
  }
  std::function<void(Node&)> fn_;
};

class Sequence : public Action {
 public:
  explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
    std::erase(steps_, nullptr);
  }
  double duration() const override {
    double d = 0;
    for (const auto& s : steps_) d += s->duration();
    return d;
  }
  // Only the first step starts here. A later one starts when its predecessor ends, so a MoveTo in
  // the middle reads the position reached by then.
  void start(Node& target) override {
    index_ = 0;
    if (!steps_.empty()) steps_[0]->start(target);
  }
  double update(Node& target, double dt) override {
    while (index_ < steps_.size()) {
      const double left = steps_[index_]->update(target, dt);
      if (left < 0) return -1;
      // A step that removed the node with clean-up ends everything after it.
      if (target.isCleanedUp()) return -1;
      ++index_;
      if (index_ == steps_.size()) return left;
      steps_[index_]->start(target);
      dt = left;
    }
    return dt;
  }

 private:
  std::vector<ActionPtr> steps_;
  std::size_t index_ = 0;
};

class Spawn : public Action {
 public:
  Spawn(ActionPtr a, ActionPtr b) : a_(std::move(a)), b_(std::move(b)) {}
  double duration() const override { return std::max(a_->duration(), b_->duration()); }
  void start(Node& target) override {
    aDone_ = bDone_ = false;
    a_->start(target);
    b_->start(target);
  }
  double update(Node& target, double dt) override {
    // The spawn ends with the later of the two; its leftover is what that one did not use.
    constexpr double kUnused = 1e300;
    double leftA = kUnused, leftB = kUnused;
    if (!aDone_) {
      leftA = a_->update(target, dt);
      aDone_ = leftA >= 0;
    }
    // If the first action removed the node with clean-up, the second must not touch it.
    if (target.isCleanedUp()) return -1;
    if (!bDone_) {
      leftB = b_->update(target, dt);
      bDone_ = leftB >= 0;
    }
    if (!aDone_ || !bDone_) return -1;
    // If both end in this tick with 0.010 and 0.004 left, the later one left 0.004. One that ended
    // in an earlier tick holds kUnused here and drops out of the minimum.
    const double left = std::min(leftA, leftB);
    return left >= kUnused ? dt : left;
  }

 private:
  ActionPtr a_, b_;
  bool aDone_ = false, bDone_ = false;
};

class RepeatForever : public Action {
 public:
  explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
  double duration() const override { return inner_->duration(); }
  void start(Node& target) override { inner_->start(target); }
  // Never reports an end, so steps after it in a Sequence are not reached. A 0.04 s round given
  // 0.1 s runs twice in full and then 0.02 s into a third.
  double update(Node& target, double dt) override {
    double left = inner_->update(target, dt);
    // The next round gets the time the last one did not use, so long cycles never drift.
    while (left >= 0 && !target.isCleanedUp()) {
      inner_->start(target);
      // Without this break an instant round, which uses no time, would loop here without end; it
      // is already started for the next tick.
      if (inner_->duration() <= 0) break;  // an instant round runs once per tick
      left = inner_->update(target, left);
    }
    return -1;
  }

 private:
  ActionPtr inner_;
};

}  // namespace

ActionPtr moveTo(double seconds, Vec2 to) { return std::make_shared<MoveTo>(seconds, to); }
ActionPtr rotateBy(double seconds, float delta) {
  return std::make_shared<RotateBy>(seconds, delta);
}
ActionPtr rotateTo(double seconds, float degrees) {
  return std::make_shared<RotateTo>(seconds, degrees);
}
ActionPtr fadeOut(double seconds) { return std::make_shared<FadeOut>(seconds); }
ActionPtr delay(double seconds) { return std::make_shared<Delay>(seconds); }
ActionPtr hide() { return std::make_shared<Hide>(); }
ActionPtr show() { return std::make_shared<Show>(); }
ActionPtr callback(std::function<void(Node&)> fn) {
  return std::make_shared<Callback>(std::move(fn));
}
ActionPtr removeSelf() { return std::make_shared<RemoveSelf>(); }
ActionPtr animate(std::vector<ImageRef> frames, double perFrame) {
  return std::make_shared<Animate>(std::move(frames), perFrame);
}
ActionPtr sequence(std::vector<ActionPtr> steps) {
  return std::make_shared<Sequence>(std::move(steps));
}
ActionPtr spawn(ActionPtr first, ActionPtr second) {
  return std::make_shared<Spawn>(std::move(first), std::move(second));
}
ActionPtr repeatForever(ActionPtr inner) { return std::make_shared<RepeatForever>(std::move(inner)); }
// Sets the tag on the action itself, not on a copy, and passes null through.
ActionPtr tagged(ActionPtr action, int tag) {
  if (action) action->setTag(tag);
  return action;
}

}  // namespace ro
