// The geometry of a level that decides play, frame by frame of the course's scroll: where every
// pipe piece and apple lies, the box a shot is tested against for each, the check zones, the aim
// point and the start prompt. Laid out as the level scene lays them out, with the real image
// sizes, and the boxes built through the engine's own node transforms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/obb2.h"
#include "levels/course.h"
#include "levels/level_record.h"
#include "ro/engine.h"
#include "ro/sprite.h"

namespace course_check {

enum class PieceKind : std::uint8_t { Body, Head, Apple, GoldApple };

struct Piece {
  PieceKind kind;
  int entry;       // row of the course, from 0
  ro::Vec2 start;  // where the builder puts it
};

// The images a look gives the pipes; apples look the same in every look.
struct PipeLook {
  std::string_view headImage;
  std::string_view bodyImage;
};

// The pipe looks a level can draw, each once.
std::vector<PipeLook> pipeLooksOf(const game::LevelRecord& record);

class PlayField {
 public:
  // Bit masks over pieces keep the planner's states small.
  static constexpr int kMaxPieces = 64;
  // How far the course moves left in a frame while the run is live.
  static constexpr float kScrollSpeed = 1.5f;

  // The course is not copied, and the engine must outlive the field: shots are measured on a
  // sprite of its own, moved for each one (so one thread at a time).
  PlayField(ro::Engine& engine, std::span<const game::CourseEntry> course, PipeLook look);

  std::span<const game::CourseEntry> course() const { return course_; }
  const std::vector<Piece>& pieces() const { return pieces_; }
  // Piece indices in the order of the level's lists.
  const std::vector<int>& heads() const { return heads_; }
  const std::vector<int>& bodies() const { return bodies_; }
  const std::vector<int>& apples() const { return apples_; }
  const std::vector<int>& goldApples() const { return golds_; }

  // Frame f is the course after f scroll steps; 0 is the course as built. Past the last frame
  // every piece lies beyond the left check zone.
  int frameCount() const { return frames_; }
  ro::Vec2 position(int piece, int frame) const { return at(piece, frame).position; }
  // The axis-aligned box the frame update tests against the check zones.
  const ro::Rect& bounds(int piece, int frame) const { return at(piece, frame).bounds; }
  // The oriented box a shot is tested against: the image rectangle for pipe pieces, the fixed
  // 20 × 21 rectangle for apples.
  const game::OBB2& box(int piece, int frame) const { return at(piece, frame).box; }
  // The screen-aligned box around that oriented box's corners.
  const ro::Rect& boxBounds(int piece, int frame) const { return at(piece, frame).boxBounds; }

  const ro::Rect& leftZone() const { return leftZone_; }
  const ro::Rect& shooterZone() const { return shooterZone_; }
  const ro::Rect& promptBox() const { return promptBox_; }
  bool touchesLeftZone(int piece, int frame) const {
    return bounds(piece, frame).intersects(leftZone_);
  }
  // What makes an apple cost the run.
  bool touchesAZone(int piece, int frame) const {
    return touchesLeftZone(piece, frame) || bounds(piece, frame).intersects(shooterZone_);
  }

  // The shot's 1 × 1 square with the aim point on the robot at height y.
  struct Shot {
    game::OBB2 box;
    ro::Rect bounds;
  };
  Shot shotAt(float y) const;
  // Exactly the level's test: the piece's box against the shot's, touching counts.
  bool hits(const Shot& shot, int piece, int frame) const;

 private:
  struct Placed {
    ro::Vec2 position;
    ro::Rect bounds;
    game::OBB2 box;
    ro::Rect boxBounds;  // around the box's corners
  };
  const Placed& at(int piece, int frame) const {
    return placed_[static_cast<std::size_t>(frame) * pieces_.size() +
                   static_cast<std::size_t>(piece)];
  }
  void addPiece(ro::Engine& engine, PieceKind kind, int entry, std::string_view image, ro::Vec2 at,
                bool flip, float rotation, float scaleY);
  void layOut();

  std::span<const game::CourseEntry> course_;
  std::vector<Piece> pieces_;
  std::vector<std::shared_ptr<ro::Sprite>> sprites_;  // moved through the frames to lay out
  std::vector<int> heads_, bodies_, apples_, golds_;
  int frames_ = 0;
  std::vector<Placed> placed_;
  ro::Rect leftZone_, shooterZone_, promptBox_;
  std::shared_ptr<ro::Sprite> aim_;  // a scratch aim point, moved for every shot
};

}  // namespace course_check
