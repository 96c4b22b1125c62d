// The scene-graph node: transform, look, children, actions, timers and input listeners.
//
// Geometry: canvas points, origin bottom-left, y up. Node-to-parent transform =
// translate(position) · rotate · scale · translate(−anchor × size); rotating by θ degrees maps
// (x, y) to (x cos θ + y sin θ, −x sin θ + y cos θ), i.e. positive turns clockwise on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ro/action.h"
#include "ro/geometry.h"
#include "ro/input.h"

namespace ro {

class Engine;
class Node;
struct DrawList;
using NodePtr = std::shared_ptr<Node>;
using TimerFn = std::function<void(float)>;

// What a touch at a node's centre would press, so the keyboard and gamepad focus can rest there
// (ro/focus_navigator.h).
enum class ButtonMark : std::uint8_t {
  None,
  Button,
  DefaultButton,  // a button where the focus starts on its screen
};

class Node : public std::enable_shared_from_this<Node> {
 public:
  static constexpr int kNoTag = -1;

  explicit Node(Engine& engine);
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::shared_ptr<Node> create(Engine& engine);
  virtual const char* typeName() const { return "Node"; }
  Engine& engine() const { return *engine_; }

  // --- transform and look -------------------------------------------------------------
  Vec2 position() const { return position_; }
  void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 a);
  Size contentSize() const { return size_; }
  void setContentSize(Size s);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setScale(float s);
  void setScaleX(float s);
  void setScaleY(float s);
  float rotation() const { return rotation_; }
  void setRotation(float degrees);
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  std::uint8_t opacity() const { return opacity_; }
  void setOpacity(std::uint8_t o) { opacity_ = o; }
  Color3 color() const { return color_; }
  void setColor(Color3 c) { color_ = c; }
  // Mirrors the image inside the node's own rectangle; changes no transform.
  bool flipY() const { return flipY_; }
  void setFlipY(bool f) { flipY_ = f; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  int zOrder() const { return z_; }

  const Affine& nodeToParent() const;
  Affine nodeToWorld() const;
  Vec2 toWorld(Vec2 local) const { return nodeToWorld().apply(local); }
  // Axis-aligned box of the transformed content rectangle, in the parent's space.
  Rect boundingBox() const;
  // The same box in the scene's space (canvas points).
  Rect worldBoundingBox() const;

  // --- tree ----------------------------------------------------------------------------
  // Children draw by rising z; equal z in the order added.
  void addChild(NodePtr child, int z = 0);
  void addChild(NodePtr child, int z, int tag);
  NodePtr childByTag(int tag) const;  // first match or null
  const std::vector<NodePtr>& children() const { return children_; }
  Node* parent() const { return parent_; }
  // Removing with clean-up stops the node's (and its children's) actions and timers for good.
  void removeChild(const NodePtr& child, bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  void removeAllChildren(bool cleanup = true);

  // --- running state -------------------------------------------------------------------
  // A node runs while its scene is on the stage; until then its actions and timers wait.
  bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onExit();
  void cleanup();
  bool isCleanedUp() const { return cleanedUp_; }

  // --- actions -------------------------------------------------------------------------
  // An action started during tick k first advances in tick k + 1.
  void runAction(ActionPtr action);
  void stopActionByTag(int tag);
  void stopAllActions();
  std::size_t actionCount() const;

  // --- timers --------------------------------------------------------------------------
  // Timers are named by key (the method they call). Requesting a timer whose key is still
  // pending adds nothing and keeps the first expiry. A timer requested during tick k is first
  // advanced in tick k + 1.
  void scheduleUpdate(TimerFn fn);
  void unscheduleUpdate();
  void scheduleOnce(std::string_view key, double delay, TimerFn fn);
  void scheduleRepeat(std::string_view key, double interval, TimerFn fn);
  void unschedule(std::string_view key);
  bool isScheduled(std::string_view key) const;
  // The tick in which the pending one-shot timer `key` fires when every tick from now on runs
  // its full 1/60 s (no trip to the background): what a run owes at its end when the platform
  // closes first. Nothing when no such timer is pending.
  std::optional<std::int64_t> tickDue(std::string_view key) const;

  // --- input ---------------------------------------------------------------------------
  // A screen marks what a touch could press right now, drawn or not (a blinking prompt still
  // answers), and takes the mark off what it would no longer answer.
  ButtonMark buttonMark() const { return buttonMark_; }
  void setButtonMark(ButtonMark mark) { buttonMark_ = mark; }
  void addTouchListener(TouchListener listener);
  void addKeyListener(KeyListener listener);
  const std::vector<TouchListener>& touchListeners() const { return touchListeners_; }
  const std::vector<KeyListener>& keyListeners() const { return keyListeners_; }

  // --- engine side: called by the stage --------------------------------------------------
  // Appends this node's own quad (if it draws one) given its world transform.
  virtual void appendQuad(DrawList& out, const Affine& world, float alphaScale) const;
  void stepActions(double dt, std::int64_t tick);
  void stepUpdate(float dt);
  void stepTimers(double dt, std::int64_t tick);
  bool hasWork() const;  // actions, update or timers present
  // The stage closes (Stage::close): the node keeps what it owes the player's files.
  virtual void onStageClosing() {}

 private:
  struct RunningAction {
    ActionPtr action;
    std::int64_t startTick = 0;
    bool dead = false;
  };
  struct Timer {
    std::string key;
    double interval = 0;
    double elapsed = 0;
    bool repeat = false;
    bool dead = false;
    std::int64_t startTick = 0;
    std::shared_ptr<TimerFn> fn;  // shared so a callback may reschedule or cancel itself
  };

  void markTransformDirty();
  void addTimer(std::string_view key, double interval, bool repeat, TimerFn fn);
  std::int64_t currentTick() const;

  Engine* engine_;
  Node* parent_ = nullptr;
  std::vector<NodePtr> children_;
  Vec2 position_;
  Vec2 anchor_{0.5f, 0.5f};
  Size size_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  bool visible_ = true;
  std::uint8_t opacity_ = 255;
  Color3 color_;
  bool flipY_ = false;
  int tag_ = kNoTag;
  int z_ = 0;
  ButtonMark buttonMark_ = ButtonMark::None;
  bool running_ = false;
  bool cleanedUp_ = false;
  mutable bool transformDirty_ = true;
  mutable Affine toParent_;

  std::vector<RunningAction> actions_;
  std::uint64_t actionGeneration_ = 0;  // bumped when every action is stopped mid-walk
  bool steppingActions_ = false;
  bool steppingTimers_ = false;
  std::int64_t timersSteppedIn_ = -1;  // the last tick that advanced the timers
  std::shared_ptr<TimerFn> update_;
  std::vector<Timer> timers_;
  std::vector<TouchListener> touchListeners_;
  std::vector<KeyListener> keyListeners_;
};

}  // namespace ro
