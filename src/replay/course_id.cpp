/*
 * Folds everything a level's course is laid out from into one 64-bit hash and prints it in
 * fixed-width hexadecimal. The order and width of the calls are the layout: adding, dropping or
 * moving one changes the ids, and parseReplay then refuses replays that carry the earlier ones.
 */
#include "replay/course_id.h"

#include <cstdio>

#include "levels/asset_sets.h"
#include "replay/fnv1a.h"

namespace game {

namespace {

void addPlacement(Fnv1a& h, const PlacementSpec* place) {
  // The flag goes in first, so an item without a placement hashes differently from a placement of
  // all zeros.
  h.flag(place != nullptr);
  if (!place) return;
  h.byte(static_cast<std::uint8_t>(place->mount));
  h.number(place->type);
  h.point(place->offset);
  h.flag(place->flipY);
  h.real(place->rotation);
}

}  // namespace

std::uint64_t courseId(const LevelRecord& level) {
  Fnv1a h;
  h.text("robo-orchard course data 1");
  h.number(level.number);
  h.text(level.sceneName);
  h.text(level.label);
  h.number(level.gameLevel);
  h.text(level.bestScoreKey.name);
  h.text(level.clearKey.name);
  h.number(level.nextLevel);
  h.flag(level.drawsAssetSet);
  h.flag(level.hidesBannerAtSetUp);
  h.flag(level.blinksCrosshairOnPipeHit);
  h.number(static_cast<std::uint64_t>(level.course.size()));
  for (const CourseEntry& entry : level.course) {
    h.byte(static_cast<std::uint8_t>(entry.kind));
    h.point(entry.body);
    h.real(entry.bodyScaleY);
    h.byte(static_cast<std::uint8_t>(entry.item));
    const PipeKindSpec& kind = pipeKind(entry.kind);
    h.flag(kind.flipY);
    h.real(kind.rotation);
    h.point(kind.headOffset);
    h.byte(static_cast<std::uint8_t>(kind.mount));
    h.number(kind.placementType);
    addPlacement(h, findPlacement(kind.mount, kind.placementType));
  }
  // A level that draws no asset set is hashed with set 0 alone.
  const int looks = level.drawsAssetSet ? kAssetSetCount : 1;
  h.number(looks);
  for (int d = 0; d < looks; ++d) {
    const AssetSet& set = assetSet(d);
    h.text(set.pipeHeadImage);
    h.text(set.pipeBodyImage);
    h.text(set.backgroundImage);
    h.byte(static_cast<std::uint8_t>(set.flag));
  }
  return h.value();
}

std::string courseIdText(std::uint64_t id) {
  // Sixteen digits and the terminator; 255 gives "00000000000000ff".
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  return text;
}

}  // namespace game
