// A course is the fixed list of pipes a level scrolls past the robot. Each entry is one pipe
// (body, head and the item on it); the four pipe kinds and the item placements are tables.
#pragma once

#include <cstdint>

#include "ro/geometry.h"

namespace game {

enum class PipeKind : std::uint8_t { Upright, Hanging, Leaning, LeaningHanging };
enum class Item : std::uint8_t { Apple, GoldApple };

struct CourseEntry {
  PipeKind kind;
  ro::Vec2 body;     // where the body's bottom-centre anchor goes
  float bodyScaleY;  // stretches the body alone, away from its anchor
  Item item;
};

// How an item is carried: resting on the head (initApple / goldApple) or hanging under it
// (initApple2 / goldApple2).
enum class Mount : std::uint8_t { OnHead, UnderHead };

struct PipeKindSpec {
  bool flipY;           // body and head alike
  float rotation;       // degrees, clockwise, body and head alike
  ro::Vec2 headOffset;  // head point = body point + offset
  Mount mount;
  int placementType;
};

struct PlacementSpec {
  Mount mount;
  int type;
  ro::Vec2 offset;  // item point = head point + offset
  bool flipY;
  float rotation;
};

const PipeKindSpec& pipeKind(PipeKind kind);
// Null for a (mount, type) pair that no pipe kind uses.
const PlacementSpec* findPlacement(Mount mount, int type);

}  // namespace game
