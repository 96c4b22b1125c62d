// Timed actions run on nodes: moves, turns, fades, waits, callbacks, frame animations and their
// combinations. Each action object runs on one node; build a new one for every runAction.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ro/geometry.h"
#include "ro/image.h"

namespace ro {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
 public:
  static constexpr int kNoTag = -1;
  virtual ~Action() = default;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  virtual double duration() const = 0;

  // Engine side. start() (re)arms the action on its target; update() advances it by dt seconds
  // and returns the time it did not use once it has finished, or a negative value while running.
  virtual void start(Node& target) = 0;
  virtual double update(Node& target, double dt) = 0;

 private:
  int tag_ = kNoTag;
};

// Builders. Durations are in seconds, angles in degrees (positive = clockwise).
ActionPtr moveTo(double seconds, Vec2 to);
ActionPtr rotateBy(double seconds, float deltaDegrees);
ActionPtr rotateTo(double seconds, float degrees);
ActionPtr fadeOut(double seconds);
ActionPtr delay(double seconds);
ActionPtr hide();
ActionPtr show();
ActionPtr callback(std::function<void(Node&)> fn);
ActionPtr removeSelf();
// Shows frames[0], frames[1], … each for `perFrame` seconds; the target must be a Sprite.
ActionPtr animate(std::vector<ImageRef> frames, double perFrame);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(ActionPtr first, ActionPtr second);
ActionPtr repeatForever(ActionPtr inner);
// Sets the tag and hands the action back, for one-line construction.
ActionPtr tagged(ActionPtr action, int tag);

}  // namespace ro
