// The stage runs one scene at a time, replaces it directly or through a transition, advances
// everything in fixed ticks and turns the tree into a draw list.
//
// Tick k, in this order: deliver queued input to the running scene; advance actions; call the
// per-frame updates; advance timers; advance the transition (and release the outgoing scene
// when it ends). While a transition runs both scenes draw and input is dropped; the outgoing
// scene is leaving: its actions and per-frame updates go on with the outside gate shut, and its
// timers fire no more, so a run the player left cannot clear, save, play or show a panel.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ro/draw_list.h"
#include "ro/focus_navigator.h"
#include "ro/input.h"
#include "ro/input_feed.h"
#include "ro/outside_gate.h"
#include "ro/scene.h"

namespace ro {

enum class TransitionKind { None, Fade, CrossFade };
const char* transitionName(TransitionKind kind);  // "none", "fade", "crossfade"

struct Transition {
  TransitionKind kind = TransitionKind::None;
  double seconds = 0;
  double elapsed = 0;
  ScenePtr from;  // the outgoing scene
};

class Stage {
 public:
  static constexpr double kTickSeconds = 1.0 / 60.0;

  Stage() = default;
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  void runWithScene(ScenePtr scene);
  void replaceScene(ScenePtr scene, TransitionKind kind = TransitionKind::None, double seconds = 0);
  // The scene on stage; during a transition, the incoming one.
  const ScenePtr& runningScene() const { return running_; }
  const std::optional<Transition>& transition() const { return transition_; }

  // Shut while the stage steps a leaving scene; the engine's sound, store and bridge obey it.
  const OutsideGate& outsideGate() const { return gate_; }

  // Ending stops the loop after the current tick.
  void end();
  bool ended() const { return ended_; }
  // The platform stops for good, between ticks (the window closed, the script ran out, the
  // game ended): every node of the running scene hears Node::onStageClosing() once, with the
  // outside open, so that a run whose outcome is settled keeps what it owes the player's files.
  // A scene that is leaving hears nothing: a run the player left keeps nothing. No tick runs
  // after it.
  void close();
  bool closed() const { return closed_; }
  // A platform with nothing to quit to (a browser page) makes end() do nothing: the game there
  // goes on where a window would close.
  void refuseEnd() { endRefused_ = true; }

  // Background: no ticks, and input that arrives is dropped. The first tick after coming back
  // sees no elapsed time and ends every touch that was held, as if it had been let go.
  void pause();
  void resume();
  bool paused() const { return paused_; }

  void tick();
  // 0 during start-up; k while tick k runs and until tick k + 1 starts.
  std::int64_t tickIndex() const { return tick_; }

  // A touch from the mouse or a finger; one that begins hides the focus frame.
  void queueTouchBegan(Touch t);
  void queueTouchEnded(Touch t);
  // A key or gamepad button went down: at delivery it does its keyAction() on the running scene
  // (a key's touch begins here and ends at the key's release). A repeat, sent while the key is
  // still held, only moves the focus.
  void queueKeyPressed(Key key, bool repeat = false);
  // Reaches the key listeners, after ending the touch the key's press began.
  void queueKeyReleased(Key key);

  // Buttons put up in the middle of play (the panel at the end of a run) take no key or gamepad
  // press for this long, and the focus frame waits as long: a player still pressing Space or A
  // to fly when the panel comes does not press it unseen. A press held since before never
  // presses it either (its repeats touch nothing). Touches are not held back: they are aimed.
  static constexpr std::int64_t kButtonSettleTicks = 30;
  // Called by the screen as it puts such buttons up; a change of scene ends the wait.
  void settleButtons() { settlingSince_ = tick_; }
  bool buttonsSettling() const { return tick_ - settlingSince_ <= kButtonSettleTicks; }

  // The keyboard and gamepad focus among the running scene's buttons.
  FocusNavigator& focus() { return focus_; }
  const FocusNavigator& focus() const { return focus_; }

  // A recorded run played back (null: the platform's input again). While a feed plays, each
  // tick's input and elapsed time come from it alone: what the platform queues is dropped, and
  // coming back from the background neither lets go of held touches nor skips time, as the
  // recording holds what that did to the run.
  void playFeed(InputFeed* feed) { feed_ = feed; }
  bool playingFeed() const { return feed_ != nullptr; }

  void buildDrawList(DrawList& out) const;

  // Called whenever a scene replaces the running one, and when the application ends (traces).
  std::function<void(const Scene&, TransitionKind, double)> onSceneChange;
  std::function<void()> onEnd;

 private:
  struct InputEvent {
    enum class Kind { TouchBegan, TouchEnded, KeyPressed, KeyRepeated, KeyReleased } kind;
    Touch touch;
    Key key = Key::Other;
  };
  // The touch a key's press began, until the key's release ends it.
  struct KeyTouch {
    Key key = Key::Other;
    Touch touch;
  };
  // A listener that claimed a touch gets that touch's end.
  struct Claim {
    std::weak_ptr<Node> node;
    std::size_t listener = 0;
    int touchId = 0;
    Vec2 at;  // where the touch began, for an end the platform never sent
  };
  void takeFedInput();
  void deliverInput();
  void deliverTouchBegan(const Touch& touch);
  void deliverTouchEnded(const Touch& touch);
  void deliverKey(Key key);
  void deliverKeyPressed(Key key, bool repeat);
  void deliverKeyReleased(Key key);
  void collectWork(const NodePtr& node);
  void collectListeners(const NodePtr& node);
  void advanceTransition(double dt);
  void finishTransition();
  void release(const ScenePtr& scene);
  void drawScene(const Scene& scene, DrawList& out, float alphaScale) const;
  template <typename Step>
  void stepWork(std::size_t leaving, Step step);

  ScenePtr running_;
  std::optional<Transition> transition_;
  std::vector<InputEvent> input_;
  std::vector<InputEvent> inputInFlight_;
  std::vector<NodePtr> workSnapshot_;
  std::vector<NodePtr> listenerSnapshot_;
  std::vector<Claim> claims_;
  std::vector<Claim> endingClaims_;  // the claims of the touch being ended
  std::vector<KeyTouch> keyTouches_;
  FocusNavigator focus_;
  std::int64_t tick_ = 0;
  std::int64_t settlingSince_ = -kButtonSettleTicks - 1;
  bool ended_ = false;
  bool closed_ = false;
  bool endRefused_ = false;
  bool paused_ = false;
  bool zeroNextTick_ = false;
  InputFeed* feed_ = nullptr;
  OutsideGate gate_;
};

}  // namespace ro
