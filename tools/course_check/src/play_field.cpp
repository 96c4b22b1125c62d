/*
 * Works out in advance where every piece of a course is in every frame, so that hit and zone tests
 * become lookups. The constructor builds a sprite per piece in the level's order, layOut scrolls
 * them all until they are past the left zone and stores each placement, and the sprites are then
 * dropped. Only the aim sprite stays, to shape the box of each shot. Which pieces are already
 * taken or removed is not tracked here; callers must keep that themselves.
 */
#include "course_check/play_field.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "level/shooter_flight.h"
#include "levels/asset_sets.h"

namespace course_check {

namespace {

constexpr ro::Size kAppleBox{20, 21};  // the level's apple box, whatever the image measures

std::shared_ptr<ro::Sprite> sprite(ro::Engine& engine, std::string_view image, ro::Vec2 at,
                                   ro::Vec2 anchor) {
  auto s = ro::Sprite::create(engine, image);
  s->setAnchor(anchor);
  s->setPosition(at);
  return s;
}

// The level's way of building a box: local corners through the node-to-world transform, as
// vertices 0 to 3. Also gives the screen-aligned box around those same corners.
ro::Rect setBox(game::OBB2& box, const ro::Node& node, const std::array<ro::Vec2, 4>& corners) {
  const ro::Affine world = node.nodeToWorld();
  ro::Rect around;
  for (int i = 0; i < 4; ++i) {
    const ro::Vec2 p = world.apply(corners[static_cast<std::size_t>(i)]);
    box.setVertex(i, p.x, p.y);
    // The first corner seeds the box; starting from a default rectangle could stretch it to a
    // point no corner touches.
    if (i == 0) {
      around = {p.x, p.y, p.x, p.y};
    } else {
      around = {std::min(around.minX, p.x), std::min(around.minY, p.y), std::max(around.maxX, p.x),
                std::max(around.maxY, p.y)};
    }
  }
  return around;
}

std::array<ro::Vec2, 4> rectangle(ro::Size s) { return {{{0, 0}, {s.w, 0}, {s.w, s.h}, {0, s.h}}}; }

}  // namespace

// Lists each distinct pair of pipe images the level may use, in order of first appearance. A level
// that draws no set gets the look of set 0 alone. Sets that share both images count once, so the
// same pipes are not checked twice.
std::vector<PipeLook> pipeLooksOf(const game::LevelRecord& record) {
  std::vector<PipeLook> looks;
  const int draws = record.drawsAssetSet ? game::kAssetSetCount : 1;
  for (int d = 0; d < draws; ++d) {
    const game::AssetSet& set = game::assetSet(d);
    const PipeLook look{set.pipeHeadImage, set.pipeBodyImage};
    const bool known = std::any_of(looks.begin(), looks.end(), [&](const PipeLook& l) {
      return l.headImage == look.headImage && l.bodyImage == look.bodyImage;
    });
    if (!known) looks.push_back(look);
  }
  return looks;
}

PlayField::PlayField(ro::Engine& engine, std::span<const game::CourseEntry> course, PipeLook look)
    : course_(course) {
  // An entry yields at most three pieces: body, head and item. The bound matters beyond storage,
  // as the planner keeps pipes as bits of a 64-bit mask, shifted by piece index.
  if (course.size() * 3 > static_cast<std::size_t>(kMaxPieces)) {
    throw std::invalid_argument("a course of " + std::to_string(course.size()) +
                                " entries is longer than the checker handles");
  }
  // The builder's order: each entry's body, then its head, then its item.
  for (std::size_t i = 0; i < course.size(); ++i) {
    const game::CourseEntry& entry = course[i];
    const int row = static_cast<int>(i);
    const game::PipeKindSpec& kind = game::pipeKind(entry.kind);
    addPiece(engine, PieceKind::Body, row, look.bodyImage, entry.body, kind.flipY, kind.rotation,
             entry.bodyScaleY);
    // Positions chain: the head is offset from the body, and the item below from the head. A body
    // at (500, 0) with a head offset of (0, 90) puts the head at (500, 90).
    const ro::Vec2 head{entry.body.x + kind.headOffset.x, entry.body.y + kind.headOffset.y};
    addPiece(engine, PieceKind::Head, row, look.headImage, head, kind.flipY, kind.rotation, 1);
    const game::PlacementSpec* place = game::findPlacement(kind.mount, kind.placementType);
    // Skipped items leave no gap in the numbering, so a piece's index does not give its entry; use
    // the entry stored in the piece.
    if (!place) continue;  // the level builds no item there either
    const bool gold = entry.item == game::Item::GoldApple;
    addPiece(engine, gold ? PieceKind::GoldApple : PieceKind::Apple, row,
             gold ? "image/goldApple.png" : "image/apple.png",
             {head.x + place->offset.x, head.y + place->offset.y}, place->flipY, place->rotation,
             1);
  }

  // The zones must be set before layOut, which reads leftZone_ to decide when to stop.
  leftZone_ = sprite(engine, "image/check.png", {-100, 0}, {0, 0})->boundingBox();
  shooterZone_ = sprite(engine, "image/check.png", {248, 0}, {0, 0})->boundingBox();
  promptBox_ = sprite(engine, "image/anywhere.png", {400, 240}, {0.5f, 0.5f})->boundingBox();
  aim_ = sprite(engine, "pixel.png", {game::kShooterStart.x, 0}, {0.5f, 0.5f});
  layOut();
  // Every later question is answered from placed_, so the sprites have no further use.
  sprites_.clear();
}

void PlayField::addPiece(ro::Engine& engine, PieceKind kind, int entry, std::string_view image,
                         ro::Vec2 at, bool flip, float rotation, float scaleY) {
  auto s = sprite(engine, image, at, {0.5f, 0});
  s->setFlipY(flip);
  s->setRotation(rotation);
  s->setScaleY(scaleY);
  // The same index serves pieces_, sprites_ and the list for its kind, so both vectors must grow
  // together.
  const int index = static_cast<int>(pieces_.size());
  pieces_.push_back({kind, entry, at});
  sprites_.push_back(std::move(s));
  switch (kind) {
    case PieceKind::Body:
      bodies_.push_back(index);
      break;
    case PieceKind::Head:
      heads_.push_back(index);
      break;
    case PieceKind::Apple:
      apples_.push_back(index);
      break;
    case PieceKind::GoldApple:
      golds_.push_back(index);
      break;
  }
}

void PlayField::layOut() {
  // Frame 0 holds the starting positions. The loop ends after the first frame in which every piece
  // lies wholly left of the left zone, and that frame is stored and counted too. With no pieces,
  // one empty frame is counted.
  for (bool beyond = false; !beyond; ++frames_) {
    beyond = true;
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
      ro::Sprite& s = *sprites_[i];
      if (frames_ > 0) {
        // The update's own step, one frame at a time, so the float positions match.
        const ro::Vec2 p = s.position();
        s.setPosition(p.x - kScrollSpeed, p.y);
      }
      Placed placed{s.position(), s.boundingBox(), {}, {}};
      const bool apple =
          pieces_[i].kind == PieceKind::Apple || pieces_[i].kind == PieceKind::GoldApple;
      // Two boxes are kept per piece: the sprite's own bounds, and this one, which follows its
      // rotation and is what shots are tested against. For apples its local corners run from (0,
      // 0) to (20, 21).
      placed.boxBounds = setBox(placed.box, s, rectangle(apple ? kAppleBox : s.contentSize()));
      if (placed.bounds.maxX >= leftZone_.minX) beyond = false;
      // Appended frame by frame, with pieces in index order inside each frame; lookups depend on
      // that layout.
      placed_.push_back(placed);
    }
  }
}

// Only the height varies; x stays at the shooter's start. Each call moves the shared aim sprite,
// but the returned shot holds its own box and stays valid after the next call.
PlayField::Shot PlayField::shotAt(float y) const {
  aim_->setPosition(game::kShooterStart.x, y);
  Shot shot;
  shot.bounds = setBox(shot.box, *aim_, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
  return shot;
}

bool PlayField::hits(const Shot& shot, int piece, int frame) const {
  const Placed& p = at(piece, frame);
  // The shot's own axes are the screen's, and projecting onto them is exact, so corners apart
  // on screen are apart for the separating-axis test too; only the others need the test.
  if (!p.boxBounds.intersects(shot.bounds)) return false;
  return p.box.isCollidWithOBB(shot.box);
}

}  // namespace course_check
