// The keyboard and gamepad focus. It rests on one of the running scene's buttons (nodes marked
// with Node::setButtonMark), moves among them by direction or in reading order, and shows where
// it is with a frame drawn over the scene once a key or the gamepad has been used. The stage
// presses the focused button with a touch at its centre, so a screen cannot tell a key from a
// finger, and the screens themselves only mark their buttons.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ro/draw_list.h"
#include "ro/input.h"
#include "ro/node.h"

namespace ro {

class Scene;

struct FocusStop {
  NodePtr node;
  Rect box;  // canvas points
  Vec2 centre() const { return {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2}; }
};

class FocusNavigator {
 public:
  // The frame: a gold band with a dark edge outside it, so it shows on light and dark pictures.
  static constexpr float kMarkerGap = 4;  // between the button's box and the band
  static constexpr float kMarkerWidth = 3;
  static constexpr float kMarkerEdge = 2;
  static constexpr Color3 kMarkerColor{255, 214, 0};
  static constexpr Color3 kMarkerEdgeColor{0, 0, 0};

  // The scene's buttons in reading order: top row first, left to right within a row, equal
  // centres in tree order. Buttons sharing one box are one stop (the first in tree order), as
  // one touch presses them all. Valid until the next call.
  const std::vector<FocusStop>& buttons(const Scene& scene);

  // The focused button: the one focused last while it is still a button of the scene, else the
  // first in reading order marked DefaultButton, else the first in reading order; nothing when
  // the scene has no button.
  std::optional<FocusStop> current(const Scene& scene) const;

  // Up, Down, Left, Right: to the nearest button whose centre lies that way, no more than twice
  // as far across as along (nearest: the distance along the move plus twice the distance
  // across it); where none does, the focus stays. Next and
  // Previous: to the following or preceding button in reading order, round the ends.
  void move(const Scene& scene, FocusMove how);

  // The frame shows from the first key or gamepad action and goes at the next touch from the
  // mouse or a finger, so a mouse player never sees it.
  bool markerShown() const { return shown_; }
  void showMarker() { shown_ = true; }
  void hideMarker() { shown_ = false; }
  // The frame around the focused button, while it shows, kept inside the canvas.
  void appendMarker(const Scene& scene, DrawList& out) const;

 private:
  std::weak_ptr<Node> focused_;
  bool shown_ = false;
  std::vector<FocusStop> stops_;  // reused, so a move allocates nothing once warm
};

}  // namespace ro
