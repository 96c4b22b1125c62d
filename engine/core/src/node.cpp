/*
 * Implements the tree of nodes: placement, parent and child links, and the actions, per-frame
 * update and timers a running node carries. Parents own their children through shared pointers,
 * and children point back with a plain pointer that is cleared on removal. Callbacks may change
 * the very lists being walked, so during a walk entries are marked dead rather than erased, and
 * swept afterwards. Work started in tick k is first advanced in tick k + 1. Leaving the stage
 * pauses a node's work, while cleanup ends it for good.
 */
#include "ro/node.h"

#include <algorithm>
#include <cmath>

#include "ro/angle.h"
#include "ro/draw_list.h"
#include "ro/engine.h"

namespace ro {

namespace {

// Exact at the quarter turns, so upright and flipped pieces land on whole points; the same on
// every platform (see angle.h).
void sinCos(float degrees, float& s, float& c) {
  const SinCos turn = sinCosDegrees(degrees);
  s = static_cast<float>(turn.s);
  c = static_cast<float>(turn.c);
}

// In seconds. Sixty additions of 1/60 may end a hair below 1, and without this slack a one-second
// timer would fire a tick late.
constexpr double kTimerTolerance = 1e-6;

}  // namespace

Node::Node(Engine& engine) : engine_(&engine) { engine_->nodeCreated(); }

Node::~Node() {
  // A child may outlive its parent through another reference, and must not keep a pointer to it.
  for (auto& child : children_) child->parent_ = nullptr;
  engine_->nodeDestroyed();
}

std::shared_ptr<Node> Node::create(Engine& engine) { return std::make_shared<Node>(engine); }

void Node::setPosition(Vec2 p) {
  position_ = p;
  markTransformDirty();
}
void Node::setAnchor(Vec2 a) {
  anchor_ = a;
  markTransformDirty();
}
void Node::setContentSize(Size s) {
  size_ = s;
  markTransformDirty();
}
void Node::setScale(float s) {
  scaleX_ = scaleY_ = s;
  markTransformDirty();
}
void Node::setScaleX(float s) {
  scaleX_ = s;
  markTransformDirty();
}
void Node::setScaleY(float s) {
  scaleY_ = s;
  markTransformDirty();
}
void Node::setRotation(float degrees) {
  rotation_ = degrees;
  markTransformDirty();
}
// Marking this node alone is enough: just the matrix to the parent is cached, and nodeToWorld
// multiplies the chain afresh at each call.
void Node::markTransformDirty() { transformDirty_ = true; }

const Affine& Node::nodeToParent() const {
  if (transformDirty_) {
    float s, c;
    sinCos(rotation_, s, c);
    Affine m;
    m.a = c * scaleX_;
    m.b = -s * scaleX_;
    m.c = s * scaleY_;
    m.d = c * scaleY_;
    // Shifts the content so that the anchor point lands on the position. With size 100 × 40,
    // anchor (0.5, 0.5), scale 2, no rotation and position (200, 100), the offset is (-50, -20)
    // and the corner goes to (100, 60).
    const float ox = -anchor_.x * size_.w;
    const float oy = -anchor_.y * size_.h;
    m.tx = position_.x + m.a * ox + m.c * oy;
    m.ty = position_.y + m.b * ox + m.d * oy;
    toParent_ = m;
    transformDirty_ = false;
  }
  return toParent_;
}

Affine Node::nodeToWorld() const {
  Affine m = nodeToParent();
  for (const Node* p = parent_; p != nullptr; p = p->parent_) m = p->nodeToParent() * m;
  return m;
}

namespace {
Rect boxOf(const Affine& m, Size size) {
  // A rotation can make any corner the outermost, so the four are compared: a 100 × 40 node turned
  // by 90 degrees has a 40 × 100 box.
  const Vec2 corners[4] = {m.apply({0, 0}), m.apply({size.w, 0}), m.apply({size.w, size.h}),
                           m.apply({0, size.h})};
  Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vec2& p : corners) {
    r.minX = std::min(r.minX, p.x);
    r.minY = std::min(r.minY, p.y);
    r.maxX = std::max(r.maxX, p.x);
    r.maxY = std::max(r.maxY, p.y);
  }
  return r;
}
}  // namespace

Rect Node::boundingBox() const { return boxOf(nodeToParent(), size_); }

Rect Node::worldBoundingBox() const { return boxOf(nodeToWorld(), size_); }

// --- tree ---------------------------------------------------------------------------------

void Node::addChild(NodePtr child, int z) {
  const int tag = child ? child->tag_ : kNoTag;
  addChild(std::move(child), z, tag);
}

void Node::addChild(NodePtr child, int z, int tag) {
  if (!child || child.get() == this) return;
  // Moving between parents skips cleanup, so actions and timers survive the move.
  if (child->parent_ != nullptr) child->removeFromParent(false);
  child->z_ = z;
  child->tag_ = tag;
  child->parent_ = this;
  // Behind siblings of equal z, so these keep the order in which they were added: z 0 added to 0,
  // 0, 5 goes third. The search relies on the list being sorted by z.
  auto at = std::upper_bound(children_.begin(), children_.end(), z,
                             [](int zz, const NodePtr& n) { return zz < n->z_; });
  Node* raw = child.get();
  children_.insert(at, std::move(child));
  // Last, so that onEnter already finds the node linked into the tree.
  if (running_) raw->onEnter();
}

NodePtr Node::childByTag(int tag) const {
  for (const auto& child : children_) {
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

void Node::removeChild(const NodePtr& child, bool cleanupChild) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  NodePtr keep = *it;  // the caller's reference may be the one we erase
  // Off the list first, but the parent pointer is cleared last, so onExit and cleanup can still
  // reach the parent.
  children_.erase(it);
  if (keep->running_) keep->onExit();
  if (cleanupChild) keep->cleanup();
  keep->parent_ = nullptr;
}

void Node::removeFromParent(bool cleanupSelf) {
  if (parent_ == nullptr) {
    if (cleanupSelf) cleanup();
    return;
  }
  parent_->removeChild(shared_from_this(), cleanupSelf);
}

void Node::removeAllChildren(bool cleanupChildren) {
  std::vector<NodePtr> old;
  // Emptied before the callbacks run, so a child added by one of them goes into the fresh list and
  // is kept.
  old.swap(children_);
  for (auto& child : old) {
    if (child->running_) child->onExit();
    if (cleanupChildren) child->cleanup();
    child->parent_ = nullptr;
  }
}

// --- running state ------------------------------------------------------------------------

void Node::onEnter() {
  running_ = true;
  // Children may be added by a child's onEnter; walk a copy.
  const auto snapshot = children_;
  for (const auto& child : snapshot) {
    // Skips a child that an earlier sibling's onEnter removed, or one added meanwhile that
    // addChild has already entered.
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
}

void Node::onExit() {
  // Set first, because the stepping loops check it after a callback and stop there. Actions and
  // timers stay and go on after the next onEnter.
  running_ = false;
  const auto snapshot = children_;
  for (const auto& child : snapshot) {
    if (child->running_) child->onExit();
  }
}

void Node::cleanup() {
  // From here on runAction, scheduleUpdate and addTimer refuse new work.
  cleanedUp_ = true;
  stopAllActions();
  unscheduleUpdate();
  if (steppingTimers_) {
    for (auto& t : timers_) t.dead = true;
  } else {
    timers_.clear();
  }
  for (const auto& child : children_) child->cleanup();
}

// --- actions ------------------------------------------------------------------------------

std::int64_t Node::currentTick() const { return engine_->stage().tickIndex(); }

void Node::runAction(ActionPtr action) {
  if (!action || cleanedUp_) return;
  action->start(*this);
  actions_.push_back({std::move(action), currentTick(), false});
}

void Node::stopActionByTag(int tag) {
  for (auto& ra : actions_) {
    if (!ra.dead && ra.action->tag() == tag) {
      ra.dead = true;
      // Stops the first live match; others with the same tag go on.
      break;
    }
  }
  if (!steppingActions_) std::erase_if(actions_, [](const RunningAction& a) { return a.dead; });
}

void Node::stopAllActions() {
  // Tells a walk in stepActions that its whole list was stopped, so it ends after the current
  // update.
  ++actionGeneration_;
  if (steppingActions_) {
    for (auto& ra : actions_) ra.dead = true;
  } else {
    actions_.clear();
  }
}

// Dead entries may linger until a later sweep, so the list's size is not the answer.
std::size_t Node::actionCount() const {
  return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(),
                                                [](const RunningAction& a) { return !a.dead; }));
}

void Node::stepActions(double dt, std::int64_t tick) {
  if (!running_ || actions_.empty()) return;
  steppingActions_ = true;
  const std::uint64_t generation = actionGeneration_;
  // Actions started during the walk land behind this count and wait for the next tick.
  const std::size_t count = actions_.size();
  bool anyDone = false;
  for (std::size_t i = 0; i < count && i < actions_.size(); ++i) {
    if (actions_[i].dead || actions_[i].startTick >= tick) continue;
    // No copy of the pointer: while the walk runs, a stopped action is only marked dead and
    // stays in the list, and an action started meanwhile may move the entry but not the action.
    Action* action = actions_[i].action.get();
    const double left = action->update(*this, dt);
    if (generation != actionGeneration_ || !running_) break;
    // A negative result means the action is still going; zero or more means it has finished.
    if (left >= 0) {
      actions_[i].dead = true;
      anyDone = true;
    }
  }
  steppingActions_ = false;
  if (anyDone || generation != actionGeneration_ || !running_) {
    std::erase_if(actions_, [](const RunningAction& a) { return a.dead; });
  }
}

// --- timers -------------------------------------------------------------------------------

void Node::scheduleUpdate(TimerFn fn) {
  if (cleanedUp_) return;
  update_ = std::make_shared<TimerFn>(std::move(fn));
}

void Node::unscheduleUpdate() { update_.reset(); }

void Node::scheduleOnce(std::string_view key, double delay, TimerFn fn) {
  addTimer(key, delay, false, std::move(fn));
}

void Node::scheduleRepeat(std::string_view key, double interval, TimerFn fn) {
  addTimer(key, interval, true, std::move(fn));
}

void Node::addTimer(std::string_view key, double interval, bool repeat, TimerFn fn) {
  // A live timer with the same key wins: the new request is dropped, and the old one keeps its
  // interval and gathered time.
  if (cleanedUp_ || isScheduled(key)) return;
  timers_.push_back({std::string(key), interval, 0.0, repeat, false, currentTick(),
                     std::make_shared<TimerFn>(std::move(fn))});
}

void Node::unschedule(std::string_view key) {
  for (auto& t : timers_) {
    if (!t.dead && t.key == key) t.dead = true;
  }
  if (!steppingTimers_) std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

bool Node::isScheduled(std::string_view key) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return !t.dead && t.key == key; });
}

void Node::stepUpdate(float dt) {
  if (!running_ || !update_) return;
  // Holds the function while it runs, as it may unschedule or replace itself.
  auto fn = update_;
  (*fn)(dt);
}

// Foretells the tick in which a one-shot timer fires, if the node keeps running; a repeating or
// unknown key gives nothing. A 0.05 s timer added in tick 10 starts at 11, gathers 1/60 s per tick
// and is due in 13.
std::optional<std::int64_t> Node::tickDue(std::string_view key) const {
  for (const Timer& t : timers_) {
    if (t.dead || t.repeat || t.key != key) continue;
    // The ticks that will advance it: from the next one when this tick's timers have run.
    const std::int64_t now = currentTick();
    std::int64_t tick = std::max(timersSteppedIn_ >= now ? now + 1 : now, t.startTick + 1);
    double elapsed = t.elapsed;
    // As stepTimers sums them; bounded, whatever the delay.
    for (int i = 0; i < 1 << 24; ++i, ++tick) {
      elapsed += Stage::kTickSeconds;
      if (elapsed + kTimerTolerance >= t.interval) return tick;
    }
    // Reached after 2^24 ticks, about 77 hours of play.
    return std::nullopt;
  }
  return std::nullopt;
}

void Node::stepTimers(double dt, std::int64_t tick) {
  // Noted even when there is nothing to step, so that tickDue knows this tick's turn is over.
  timersSteppedIn_ = tick;
  if (!running_ || timers_.empty()) return;
  steppingTimers_ = true;
  const std::size_t count = timers_.size();
  for (std::size_t i = 0; i < count && i < timers_.size() && running_; ++i) {
    if (timers_[i].dead || timers_[i].startTick >= tick) continue;
    timers_[i].elapsed += dt;
    if (!timers_[i].repeat) {
      if (timers_[i].elapsed + kTimerTolerance >= timers_[i].interval) {
        // Dead before the call, so the callback can schedule the same key again.
        timers_[i].dead = true;
        auto fn = timers_[i].fn;
        (*fn)(static_cast<float>(timers_[i].elapsed));
      }
      continue;
    }
    // A repeating timer fires as often as its interval fits into the time it has gathered.
    while (i < timers_.size() && !timers_[i].dead && running_ &&
           timers_[i].elapsed + kTimerTolerance >= timers_[i].interval) {
      const double interval = timers_[i].interval;
      // Taken off before the call, with the remainder carried over. At an interval of 0.01 s, the
      // first tick fires once and leaves 0.0067 s; the second reaches 0.0233 s and fires twice.
      timers_[i].elapsed = interval > 0 ? timers_[i].elapsed - interval : 0.0;
      auto fn = timers_[i].fn;
      (*fn)(static_cast<float>(interval));
      // A zero interval would satisfy the loop forever, so it fires once per tick.
      if (interval <= 0) break;
    }
  }
  steppingTimers_ = false;
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

bool Node::hasWork() const { return !actions_.empty() || update_ || !timers_.empty(); }

// --- input --------------------------------------------------------------------------------

void Node::addTouchListener(TouchListener listener) {
  // Listeners are not work: cleanup leaves them in place.
  touchListeners_.push_back(std::move(listener));
}

void Node::addKeyListener(KeyListener listener) { keyListeners_.push_back(std::move(listener)); }

// A plain node draws nothing; kinds with a picture, such as Sprite, override this.
void Node::appendQuad(DrawList&, const Affine&, float) const {}

}  // namespace ro
