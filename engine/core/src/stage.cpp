#include "ro/stage.h"

#include <algorithm>

#include "ro/node.h"

namespace ro {

namespace {
void drawNode(const Node& node, const Affine& parentWorld, DrawList& out, float alphaScale) {
  if (!node.visible()) return;
  const Affine world = parentWorld * node.nodeToParent();
  const auto& children = node.children();
  std::size_t i = 0;
  // Children with a negative z draw under their parent, the rest over it.
  for (; i < children.size() && children[i]->zOrder() < 0; ++i) {
    drawNode(*children[i], world, out, alphaScale);
  }
  node.appendQuad(out, world, alphaScale);
  for (; i < children.size(); ++i) drawNode(*children[i], world, out, alphaScale);
}
}  // namespace

const char* transitionName(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::Fade:
      return "fade";
    case TransitionKind::CrossFade:
      return "crossfade";
    case TransitionKind::None:
      break;
  }
  return "none";
}

void Stage::runWithScene(ScenePtr scene) { replaceScene(std::move(scene)); }

void Stage::replaceScene(ScenePtr scene, TransitionKind kind, double seconds) {
  // A leaving scene has no say in what comes next.
  if (!scene || scene == running_ || !gate_.open()) return;
  // A change during a transition first completes the one under way.
  if (transition_) finishTransition();
  if (onSceneChange) onSceneChange(*scene, kind, seconds);
  ScenePtr outgoing = std::move(running_);
  running_ = std::move(scene);
  settlingSince_ = -kButtonSettleTicks - 1;  // the panel of the screen that left
  if (kind == TransitionKind::None || !outgoing) {
    if (outgoing) release(outgoing);
  } else {
    transition_ = Transition{kind, std::max(0.0, seconds), 0.0, std::move(outgoing)};
  }
  running_->onEnter();
}

void Stage::release(const ScenePtr& scene) {
  if (scene->isRunning()) scene->onExit();
  scene->cleanup();
}

void Stage::finishTransition() {
  ScenePtr from = std::move(transition_->from);
  transition_.reset();
  release(from);
}

void Stage::advanceTransition(double dt) {
  if (!transition_) return;
  transition_->elapsed += dt;
  if (transition_->elapsed + 1e-6 >= transition_->seconds) finishTransition();
}

void Stage::end() {
  if (ended_ || endRefused_ || !gate_.open()) return;
  ended_ = true;
  if (onEnd) onEnd();
}

void Stage::pause() {
  if (paused_) return;
  paused_ = true;
  // What was queued but not yet delivered came in just before the switch; it goes too, so
  // nothing made while the game was away is acted on when it comes back.
  input_.clear();
}

void Stage::resume() {
  if (!paused_) return;
  paused_ = false;
  if (feed_) return;
  zeroNextTick_ = true;
  // A touch held when the game went away has been let go somewhere we could not see: end it
  // (the robot falls) before anything new arrives. Ending it shoots nothing.
  for (const Claim& claim : claims_) {
    const bool queued = std::any_of(input_.begin(), input_.end(), [&](const InputEvent& e) {
      return e.kind == InputEvent::Kind::TouchEnded && e.touch.id == claim.touchId;
    });
    if (!queued) input_.push_back({InputEvent::Kind::TouchEnded, Touch{claim.touchId, claim.at}});
  }
  // Those include the keys' touches; a key let go while away ends nothing more when it comes up.
  keyTouches_.clear();
}

// Input that arrives while the game is in the background is dropped.
void Stage::queueTouchBegan(Touch t) {
  if (!paused_) input_.push_back({InputEvent::Kind::TouchBegan, t});
}
void Stage::queueTouchEnded(Touch t) {
  if (!paused_) input_.push_back({InputEvent::Kind::TouchEnded, t});
}
void Stage::queueKeyPressed(Key key, bool repeat) {
  const auto kind = repeat ? InputEvent::Kind::KeyRepeated : InputEvent::Kind::KeyPressed;
  if (!paused_) input_.push_back({kind, Touch{}, key});
}
void Stage::queueKeyReleased(Key key) {
  if (!paused_) input_.push_back({InputEvent::Kind::KeyReleased, Touch{}, key});
}

void Stage::close() {
  if (closed_) return;
  closed_ = true;
  if (!running_) return;
  // The scene's tree may change under the calls: it is walked from a snapshot.
  std::vector<NodePtr> nodes{running_};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (const NodePtr& child : nodes[i]->children()) nodes.push_back(child);
  }
  for (const NodePtr& node : nodes) node->onStageClosing();
}

void Stage::tick() {
  if (paused_ || ended_ || closed_) return;
  ++tick_;
  if (feed_) takeFedInput();
  const double dt = zeroNextTick_ ? 0.0 : kTickSeconds;
  zeroNextTick_ = false;

  deliverInput();

  workSnapshot_.clear();
  if (transition_) collectWork(transition_->from);
  const std::size_t leaving = workSnapshot_.size();
  if (running_) collectWork(running_);
  stepWork(leaving, [&](Node& node) { node.stepActions(dt, tick_); });
  stepWork(leaving, [&](Node& node) { node.stepUpdate(static_cast<float>(dt)); });
  // The leaving scene's timers stay pending until it is released: what they would do (a
  // clear, a panel, a sound, a save) belongs to a run the player has left.
  for (std::size_t i = leaving; i < workSnapshot_.size(); ++i) {
    workSnapshot_[i]->stepTimers(dt, tick_);
  }
  workSnapshot_.clear();

  advanceTransition(dt);
}

// The first `leaving` nodes of the snapshot belong to the outgoing scene: they step with the
// outside gate shut.
template <typename Step>
void Stage::stepWork(std::size_t leaving, Step step) {
  {
    const OutsideGate::Shut shut(gate_);
    for (std::size_t i = 0; i < leaving; ++i) step(*workSnapshot_[i]);
  }
  for (std::size_t i = leaving; i < workSnapshot_.size(); ++i) step(*workSnapshot_[i]);
}

void Stage::collectWork(const NodePtr& node) {
  if (!node) return;
  if (node->hasWork()) workSnapshot_.push_back(node);
  for (const auto& child : node->children()) collectWork(child);
}

// --- input --------------------------------------------------------------------------------

void Stage::takeFedInput() {
  input_.clear();
  const FedTick fed = feed_->inputFor(tick_);
  for (const TouchEvent& e : fed.touches) {
    input_.push_back(
        {e.began ? InputEvent::Kind::TouchBegan : InputEvent::Kind::TouchEnded, e.touch});
  }
  zeroNextTick_ = fed.noElapsedTime;
}

void Stage::deliverInput() {
  inputInFlight_.clear();
  inputInFlight_.swap(input_);
  if (transition_ || !running_) return;  // input during a transition is dropped
  for (const auto& event : inputInFlight_) {
    if (ended_ || transition_) break;
    switch (event.kind) {
      case InputEvent::Kind::TouchBegan:
        focus_.hideMarker();  // the player went back to the mouse (or a finger)
        deliverTouchBegan(event.touch);
        break;
      case InputEvent::Kind::TouchEnded:
        deliverTouchEnded(event.touch);
        break;
      case InputEvent::Kind::KeyPressed:
      case InputEvent::Kind::KeyRepeated:
        deliverKeyPressed(event.key, event.kind == InputEvent::Kind::KeyRepeated);
        break;
      case InputEvent::Kind::KeyReleased:
        deliverKeyReleased(event.key);
        break;
    }
  }
  inputInFlight_.clear();
}

// Front-most first: reverse drawing order.
void Stage::collectListeners(const NodePtr& node) {
  const auto& children = node->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->zOrder() >= 0) collectListeners(*it);
  }
  if (!node->touchListeners().empty() || !node->keyListeners().empty()) {
    listenerSnapshot_.push_back(node);
  }
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->zOrder() < 0) collectListeners(*it);
  }
}

void Stage::deliverTouchBegan(const Touch& touch) {
  listenerSnapshot_.clear();
  collectListeners(running_);
  const ScenePtr scene = running_;
  for (const auto& node : listenerSnapshot_) {
    for (std::size_t i = 0; i < node->touchListeners().size(); ++i) {
      if (!node->isRunning() || running_ != scene) break;
      const auto began = node->touchListeners()[i].began;
      if (began && began(touch)) claims_.push_back({node, i, touch.id, touch.location});
    }
  }
  listenerSnapshot_.clear();
  // Room for every claim to end at once, made here so that letting go allocates nothing.
  endingClaims_.reserve(claims_.size());
}

void Stage::deliverTouchEnded(const Touch& touch) {
  std::vector<Claim>& mine = endingClaims_;
  mine.clear();
  for (auto it = claims_.begin(); it != claims_.end();) {
    if (it->touchId == touch.id) {
      mine.push_back(*it);
      it = claims_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& claim : mine) {
    const NodePtr node = claim.node.lock();
    if (!node || !node->isRunning() || claim.listener >= node->touchListeners().size()) continue;
    const auto ended = node->touchListeners()[claim.listener].ended;
    if (ended) ended(touch);
  }
  mine.clear();
}

void Stage::deliverKeyPressed(Key key, bool repeat) {
  const KeyAction action = keyAction(key);
  if (!action.any()) return;
  // Finding the focused button may walk the whole scene: once a press, not twice.
  const std::optional<FocusStop> focused = focus_.current(*running_);
  const bool hasButtons = focused.has_value();
  if (hasButtons && buttonsSettling()) return;
  focus_.showMarker();
  if (hasButtons && action.move) {
    focus_.move(*running_, *action.move);
    return;
  }
  // A held key is one long touch: its repeats touch nothing.
  if (repeat) return;
  Vec2 at;
  if (hasButtons && action.pressesButton) {
    at = focused->centre();
  } else if (!hasButtons && action.touchesWithoutButtons) {
    const Size canvas = running_->contentSize();
    at = {canvas.w / 2, canvas.h / 2};
  } else {
    return;
  }
  const Touch touch{touchIdOfKey(key), at};
  // A press whose release never came (it fell in a transition) is replaced.
  std::erase_if(keyTouches_, [key](const KeyTouch& held) { return held.key == key; });
  keyTouches_.push_back({key, touch});
  deliverTouchBegan(touch);
}

void Stage::deliverKeyReleased(Key key) {
  const auto held = std::find_if(keyTouches_.begin(), keyTouches_.end(),
                                 [key](const KeyTouch& k) { return k.key == key; });
  if (held != keyTouches_.end()) {
    const Touch touch = held->touch;
    keyTouches_.erase(held);
    deliverTouchEnded(touch);
    if (ended_ || transition_) return;
  }
  deliverKey(key);
}

void Stage::deliverKey(Key key) {
  listenerSnapshot_.clear();
  collectListeners(running_);
  const ScenePtr scene = running_;
  for (const auto& node : listenerSnapshot_) {
    for (std::size_t i = 0; i < node->keyListeners().size(); ++i) {
      if (!node->isRunning() || running_ != scene || ended_) break;
      const auto released = node->keyListeners()[i].released;
      if (released) released(key);
    }
  }
  listenerSnapshot_.clear();
}

// --- drawing ------------------------------------------------------------------------------

void Stage::drawScene(const Scene& scene, DrawList& out, float alphaScale) const {
  drawNode(scene, Affine{}, out, alphaScale);
}

void Stage::buildDrawList(DrawList& out) const {
  out.clear();
  if (!transition_) {
    if (running_) {
      drawScene(*running_, out, 1.0f);
      if (!buttonsSettling()) focus_.appendMarker(*running_, out);
    }
    return;
  }
  const double t = transition_->seconds > 0
                       ? std::clamp(transition_->elapsed / transition_->seconds, 0.0, 1.0)
                       : 1.0;
  if (transition_->kind == TransitionKind::CrossFade) {
    drawScene(*transition_->from, out, 1.0f);
    out.pictures.push_back({out.quads.size(), static_cast<float>(t)});
    if (running_) drawScene(*running_, out, 1.0f);
    return;
  }
  // Fade: out to black in the first half, in from black in the second.
  const bool firstHalf = t < 0.5;
  if (firstHalf) {
    drawScene(*transition_->from, out, 1.0f);
  } else if (running_) {
    drawScene(*running_, out, 1.0f);
  }
  const double black = firstHalf ? t * 2.0 : (1.0 - t) * 2.0;
  DrawQuad veil;
  veil.source = DrawQuad::Source::Solid;
  veil.color = {0, 0, 0};
  veil.alpha = static_cast<std::uint8_t>(std::clamp(black, 0.0, 1.0) * 255.0 + 0.5);
  const Size canvas = running_ ? running_->contentSize() : Size{800, 480};
  veil.corners[0] = {0, 0};
  veil.corners[1] = {canvas.w, 0};
  veil.corners[2] = {canvas.w, canvas.h};
  veil.corners[3] = {0, canvas.h};
  out.quads.push_back(veil);
}

}  // namespace ro
