#include <array>

#include "levels/course.h"

namespace game {

namespace {

// A 400-point body turned by 45 degrees ends about 282.8 along each axis; the heads sit on the
// rounded offsets, slightly into the body, so no seam shows between the two.
constexpr std::array<PipeKindSpec, 4> kKinds = {{
    /* Upright        */ {false, 0.0f, {0, 400}, Mount::OnHead, 0},
    /* Hanging        */ {true, 0.0f, {0, -36}, Mount::UnderHead, 0},
    /* Leaning        */ {false, -45.0f, {-282, 282}, Mount::OnHead, 2},
    /* LeaningHanging */ {true, 45.0f, {-25, -25}, Mount::UnderHead, 1},
}};

constexpr std::array<PlacementSpec, 4> kPlacements = {{
    {Mount::OnHead, 0, {0, 35}, false, 0.0f},
    {Mount::OnHead, 2, {-25, 25}, false, -45.0f},
    {Mount::UnderHead, 0, {0, -20}, true, 0.0f},
    {Mount::UnderHead, 1, {-14, -14}, true, 45.0f},
}};

}  // namespace

const PipeKindSpec& pipeKind(PipeKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

const PlacementSpec* findPlacement(Mount mount, int type) {
  for (const auto& p : kPlacements) {
    if (p.mount == mount && p.type == type) return &p;
  }
  return nullptr;
}

}  // namespace game
