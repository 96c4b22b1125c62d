/*
 * Finds the buttons of a scene, moves the focus among them and draws a frame around the focused
 * one. The tree is walked afresh on each query, so buttons that come and go need no registration;
 * what lasts between calls is a weak reference to the focused node and the flag that shows the
 * frame. When that node is gone or no longer a button of the scene, current() picks a stand-by,
 * and both move() and appendMarker() start from its answer.
 */
#include "ro/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ro/scene.h"

namespace ro {

namespace {

// The walk up to the root rejects a focused node that is still alive but has been detached or
// belongs to another scene.
bool isButtonOf(const Node& node, const Scene& scene) {
  if (node.buttonMark() == ButtonMark::None || !node.isRunning()) return false;
  const Node* root = &node;
  while (root->parent() != nullptr) root = root->parent();
  return root == &scene;
}

// Higher on the screen first, then further left.
bool readsBefore(const FocusStop& a, const FocusStop& b) {
  const Vec2 ca = a.centre(), cb = b.centre();
  return ca.y != cb.y ? ca.y > cb.y : ca.x < cb.x;
}

bool sameBox(const Rect& a, const Rect& b) {
  return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

// Every button under `node` in tree order (a node before its children, children in drawing
// order).
template <typename Visit>
void forEachButton(const Node& node, const Scene& scene, Visit& visit) {
  for (const NodePtr& child : node.children()) {
    if (isButtonOf(*child, scene)) visit(child);
    forEachButton(*child, scene, visit);
  }
}

void appendBand(DrawList& out, const Rect& r, float width, Color3 color) {
  auto solid = [&](float x0, float y0, float x1, float y1) {
    // Drops strips with no area, such as the sides of a box no taller than two widths.
    if (x1 <= x0 || y1 <= y0) return;
    DrawQuad quad;
    quad.source = DrawQuad::Source::Solid;
    quad.color = color;
    quad.corners[0] = {x0, y0};
    quad.corners[1] = {x1, y0};
    quad.corners[2] = {x1, y1};
    quad.corners[3] = {x0, y1};
    out.quads.push_back(quad);
  };
  solid(r.minX, r.minY, r.maxX, r.minY + width);                  // bottom
  solid(r.minX, r.maxY - width, r.maxX, r.maxY);                  // top
  // The sides stop short of the top and bottom strips, so no corner is covered twice.
  solid(r.minX, r.minY + width, r.minX + width, r.maxY - width);  // left
  solid(r.maxX - width, r.minY + width, r.maxX, r.maxY - width);  // right
}

Rect grown(const Rect& r, float by) { return {r.minX - by, r.minY - by, r.maxX + by, r.maxY + by}; }

}  // namespace

// Buttons with exactly the same box count as one stop, held by the first in tree order. The stable
// sort keeps tree order between equal centres. The result refers to stops_, which the next call
// rebuilds.
const std::vector<FocusStop>& FocusNavigator::buttons(const Scene& scene) {
  stops_.clear();
  auto add = [this](const NodePtr& node) {
    const Rect box = node->worldBoundingBox();
    const bool shared = std::any_of(stops_.begin(), stops_.end(),
                                    [&](const FocusStop& s) { return sameBox(s.box, box); });
    if (!shared) stops_.push_back({node, box});
  };
  forEachButton(scene, scene, add);
  std::stable_sort(stops_.begin(), stops_.end(), readsBefore);
  return stops_;
}

// Falls back to the first default button in reading order, then to the first button of either
// kind; the choice is not stored in focused_.
std::optional<FocusStop> FocusNavigator::current(const Scene& scene) const {
  if (const NodePtr focused = focused_.lock(); focused && isButtonOf(*focused, scene)) {
    return FocusStop{focused, focused->worldBoundingBox()};
  }
  // One pass in tree order, so that equal centres go to the earlier node as in buttons().
  std::optional<FocusStop> first, firstDefault;
  auto consider = [&](const NodePtr& node) {
    const FocusStop stop{node, node->worldBoundingBox()};
    if (!first || readsBefore(stop, *first)) first = stop;
    if (node->buttonMark() == ButtonMark::DefaultButton &&
        (!firstDefault || readsBefore(stop, *firstDefault))) {
      firstDefault = stop;
    }
  };
  forEachButton(scene, scene, consider);
  return firstDefault ? firstDefault : first;
}

void FocusNavigator::move(const Scene& scene, FocusMove how) {
  const std::optional<FocusStop> from = current(scene);
  if (!from) return;
  const auto& stops = buttons(scene);
  // The focused node may be one that buttons() dropped as a duplicate, so an equal box matches
  // too.
  const auto at = std::find_if(stops.begin(), stops.end(), [&](const FocusStop& s) {
    return s.node == from->node || sameBox(s.box, from->box);
  });
  const std::size_t index = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
  const std::size_t n = stops.size();
  if (how == FocusMove::Next) {
    focused_ = stops[(index + 1) % n].node;
    return;
  }
  if (how == FocusMove::Previous) {
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: index 0 of 3
    // gives (0 + 3 - 1) % 3 = 2, the last stop.
    focused_ = stops[(index + n - 1) % n].node;
    return;
  }
  const Vec2 c = from->centre();
  float best = std::numeric_limits<float>::infinity();
  for (const FocusStop& stop : stops) {
    const float dx = stop.centre().x - c.x, dy = stop.centre().y - c.y;
    float along = 0, across = 0;
    switch (how) {
      case FocusMove::Right:
        along = dx, across = dy;
        break;
      case FocusMove::Left:
        along = -dx, across = dy;
        break;
      case FocusMove::Up:
        along = dy, across = dx;
        break;
      default:
        along = -dy, across = dx;
        break;
    }
    // Far off to the side is not that way: the button right of the level select's last number
    // is below it, not beside it.
    if (along <= 0 || std::abs(across) > 2 * along) continue;
    // Sideways distance counts double: moving right, a stop 100 across and 10 up scores 120 and
    // beats one 90 across and 30 up, at 150. If no stop qualifies, focused_ keeps its value.
    const float score = along + 2 * std::abs(across);
    if (score < best) {
      best = score;
      focused_ = stop.node;
    }
  }
}

void FocusNavigator::appendMarker(const Scene& scene, DrawList& out) const {
  if (!shown_) return;
  const std::optional<FocusStop> stop = current(scene);
  if (!stop) return;
  // A full-canvas button (the level's start prompt) gets its frame along the canvas edge.
  const Size canvas = scene.contentSize();
  // Grown by the whole thickness plus the gap, so the marker's inner side stays kMarkerGap away
  // from the button unless the canvas edge clamps it.
  Rect frame = grown(stop->box, kMarkerGap + kMarkerWidth + kMarkerEdge);
  frame.minX = std::max(frame.minX, 0.0f);
  frame.minY = std::max(frame.minY, 0.0f);
  frame.maxX = std::min(frame.maxX, canvas.w);
  frame.maxY = std::min(frame.maxY, canvas.h);
  appendBand(out, frame, kMarkerEdge, kMarkerEdgeColor);
  // Inset by the edge's width, so the main band lies just inside the edge band.
  appendBand(out, grown(frame, -kMarkerEdge), kMarkerWidth, kMarkerColor);
}

}  // namespace ro
