// Building the level's course from its entries, placing the apples, and taking pieces away.
#include "level/level_layer.h"
#include "ro/sprite.h"

namespace game {

namespace {
// The anchor is the middle of the bottom edge, so `at` is where that point goes, and the rotation
// turns the piece about it.
SpritePtr makePiece(ro::Engine& engine, std::string_view image, ro::Vec2 at, bool flip,
                    float rotation) {
  auto piece = ro::Sprite::create(engine, image);
  piece->setAnchor({0.5f, 0});
  piece->setPosition(at);
  piece->setFlipY(flip);
  piece->setRotation(rotation);
  return piece;
}
}  // namespace

// Each course entry gives a body, a head and at most one item. A piece is both a child of the
// layer and an entry in its list, and the reset methods below must undo both.
void LevelLayer::defaultPipe(float) {
  for (const CourseEntry& entry : level.course) {
    const PipeKindSpec& kind = pipeKind(entry.kind);

    auto body = makePiece(engine(), pipeBodyImage, entry.body, kind.flipY, kind.rotation);
    body->setScaleY(entry.bodyScaleY);
    addChild(body, 1);
    pipeBodies.append(body);

    // The head is placed from the body's position, not its stretched height, so changing
    // bodyScaleY alone doesn't move it. A body at (300,0) with an offset of (0,200) puts the head
    // at (300,200) at any scale.
    const ro::Vec2 headAt{entry.body.x + kind.headOffset.x, entry.body.y + kind.headOffset.y};
    auto head = makePiece(engine(), pipeHeadImage, headAt, kind.flipY, kind.rotation);
    addChild(head, 1);
    pipeHeads.append(head);

    const ro::Vec2 h = head->position();
    const bool gold = entry.item == Item::GoldApple;
    const int type = kind.placementType;
    // The mount and placementType together select the placement in placeItem; the entry's item
    // only selects the image and the list.
    if (kind.mount == Mount::OnHead) {
      if (gold) {
        goldApple(h, type);
      } else {
        initApple(h, type);
      }
    } else if (gold) {
      goldApple2(h, type);
    } else {
      initApple2(h, type);
    }
  }
}

void LevelLayer::initApple(ro::Vec2 head, int type) {
  placeItem("image/apple.png", apples, Mount::OnHead, head, type);
}
void LevelLayer::initApple2(ro::Vec2 head, int type) {
  placeItem("image/apple.png", apples, Mount::UnderHead, head, type);
}
void LevelLayer::goldApple(ro::Vec2 head, int type) {
  placeItem("image/goldApple.png", goldApples, Mount::OnHead, head, type);
}
void LevelLayer::goldApple2(ro::Vec2 head, int type) {
  placeItem("image/goldApple.png", goldApples, Mount::UnderHead, head, type);
}

void LevelLayer::placeItem(std::string_view image, SpriteList& list, Mount mount, ro::Vec2 head,
                           int type) {
  const PlacementSpec* place = findPlacement(mount, type);
  // With no placement for this mount and type the pipe simply stays without an item.
  if (!place) return;
  auto item = makePiece(engine(), image, {head.x + place->offset.x, head.y + place->offset.y},
                        place->flipY, place->rotation);
  addChild(item, 1);
  list.append(item);
}

void LevelLayer::resetDefaultPipeHead(const SpritePtr& sprite) {
  const SpritePtr keep = sprite;  // the caller's reference may live in the list
  pipeHeads.remove(keep.get());
  keep->removeFromParent(true);
}
void LevelLayer::resetDefaultPipeBody(const SpritePtr& sprite) {
  // As above, the copy keeps the sprite alive once the list has dropped it, so removeFromParent
  // still has a valid object.
  const SpritePtr keep = sprite;
  pipeBodies.remove(keep.get());
  keep->removeFromParent(true);
}
void LevelLayer::resetApple(const SpritePtr& sprite) {
  const SpritePtr keep = sprite;
  apples.remove(keep.get());
  keep->removeFromParent(true);
}
// Gold apples have a list of their own; a sprite must go to the reset method of the list that
// holds it.
void LevelLayer::goldresetApple(const SpritePtr& sprite) {
  const SpritePtr keep = sprite;
  goldApples.remove(keep.get());
  keep->removeFromParent(true);
}

}  // namespace game
