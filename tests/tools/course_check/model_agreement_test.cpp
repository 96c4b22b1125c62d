// The model of play against the real level scene: fed the same touches, tick by tick, both must
// hold the robot at the same height, every course piece at the same place (and the same pieces
// gone), the same score and the same clear. Random schedules lose in every way a run can be
// lost; the planner's schedules run all the way to the clear.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "course_check/model_run.h"
#include "course_check/planner.h"
#include "course_check/play_field.h"
#include "course_check/quiet_platform.h"
#include "course_check/schedule.h"
#include "level/level_tags.h"
#include "levels/asset_sets.h"
#include "levels/level_factory.h"
#include "levels/level_table.h"
#include "progress/keys.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace course_check {
namespace {

const std::filesystem::path kAssets = RO_TEST_ASSET_DIR;

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// One level scene and the model beside it, fed the same touches.
class Lockstep {
 public:
  Lockstep(int level, std::int64_t clock)
      : platform_(kAssets, clock), record_(*game::levelRecord(level)) {
    ro::Engine& engine = platform_.engine();
    engine.stage().runWithScene(game::createLevelScene(engine, level));
    layer_ = engine.stage().runningScene()->children().front();
    look_ = lookDrawn();
    field_ = std::make_unique<PlayField>(engine, record_.course, look_);
    model_ = std::make_unique<ModelRun>(*field_);
  }

  const ModelRun& model() const { return *model_; }
  const PlayField& field() const { return *field_; }

  // Runs the next tick in both, with the touches of `schedule` that fall in it.
  void tick(const Schedule& schedule) {
    const std::int64_t t = model_->tickIndex() + 1;
    std::vector<Touch> touches;
    for (const TouchAt& at : schedule.touches) {
      if (at.tick != t) continue;
      touches.push_back({at.down, kTouchPoint});
      if (at.down) {
        platform_.engine().stage().queueTouchBegan({0, kTouchPoint});
      } else {
        platform_.engine().stage().queueTouchEnded({0, kTouchPoint});
      }
    }
    model_->tick(touches);
    platform_.engine().stage().tick();
  }

  // Empty while the two agree, else what differs first.
  std::string difference() const {
    const float sceneY = layer_->childByTag(game::level_node::kShooter)->position().y;
    if (sceneY != model_->shooter().flight.y) {
      return "robot at y " + number(sceneY) + " in the scene, " +
             number(model_->shooter().flight.y) + " in the model";
    }
    std::vector<std::shared_ptr<ro::Sprite>> scenePieces;
    for (const ro::NodePtr& child : layer_->children()) {
      auto sprite = std::dynamic_pointer_cast<ro::Sprite>(child);
      if (sprite && child->zOrder() == 1) scenePieces.push_back(sprite);
    }
    std::vector<int> modelPieces;
    for (int p = 0; p < static_cast<int>(field_->pieces().size()); ++p) {
      if (model_->present(p)) modelPieces.push_back(p);
    }
    if (scenePieces.size() != modelPieces.size()) {
      return std::to_string(scenePieces.size()) + " course pieces in the scene, " +
             std::to_string(modelPieces.size()) + " in the model";
    }
    for (std::size_t i = 0; i < modelPieces.size(); ++i) {
      const ro::Sprite& s = *scenePieces[i];
      const ro::Vec2 m = model_->position(modelPieces[i]);
      const std::string where =
          "piece " + std::to_string(modelPieces[i]) + " (" + s.image()->path + ")";
      if (s.image()->path != imageOf(field_->pieces()[static_cast<std::size_t>(modelPieces[i])])) {
        return where + " is not the model's";
      }
      if (s.position().x != m.x || s.position().y != m.y) {
        return where + " at (" + number(s.position().x) + ", " + number(s.position().y) +
               ") in the scene, (" + number(m.x) + ", " + number(m.y) + ") in the model";
      }
    }
    const auto label =
        std::dynamic_pointer_cast<ro::Label>(layer_->childByTag(game::level_node::kScoreLabel));
    if (label->text() != std::to_string(model_->score())) {
      return "score " + label->text() + " in the scene, " + std::to_string(model_->score()) +
             " in the model";
    }
    const std::string clearKey(record_.clearKey.name);
    const bool sceneCleared = platform_.stored(clearKey) == 1;
    if (sceneCleared != model_->clearTick().has_value() ||
        (sceneCleared && platform_.tickWritten(clearKey) != model_->clearTick())) {
      return "the clear differs";
    }
    return "";
  }

 private:
  PipeLook lookDrawn() const {
    const auto bg = std::dynamic_pointer_cast<ro::Sprite>(
        layer_->childByTag(game::level_node::kFirstBackground));
    for (int d = 0; d < game::kAssetSetCount; ++d) {
      const game::AssetSet& set = game::assetSet(d);
      if (set.backgroundImage == bg->image()->path) return {set.pipeHeadImage, set.pipeBodyImage};
    }
    ADD_FAILURE() << "unknown background " << bg->image()->path;
    return {};
  }
  std::string imageOf(const Piece& piece) const {
    switch (piece.kind) {
      case PieceKind::Body:
        return std::string(look_.bodyImage);
      case PieceKind::Head:
        return std::string(look_.headImage);
      case PieceKind::Apple:
        return "image/apple.png";
      case PieceKind::GoldApple:
        return "image/goldApple.png";
    }
    return "";
  }

  QuietPlatform platform_;  // first in, last out: everything below lives in its engine
  const game::LevelRecord& record_;
  ro::NodePtr layer_;
  PipeLook look_;
  std::unique_ptr<PlayField> field_;
  std::unique_ptr<ModelRun> model_;
};

// Holds and releases of random lengths, now and then a press and its release in one tick, and a
// prompt tap that comes in a random early tick.
Schedule randomSchedule(unsigned seed, std::int64_t ticks) {
  std::mt19937 random(seed);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Schedule schedule;
  std::int64_t t = between(1, 4);
  while (t < ticks) {
    schedule.touches.push_back({t, true});
    t += between(0, 3) == 0 ? 0 : between(1, 40);
    schedule.touches.push_back({t, false});
    t += between(1, 50);
  }
  return schedule;
}

class ModelAgreement : public ::testing::TestWithParam<int> {};

TEST_P(ModelAgreement, RandomSchedulesGoAlikeTickByTick) {
  const int level = GetParam();
  constexpr std::int64_t kTicks = 900;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lockstep run(level, 1000 + seed);  // the clock also varies the look
    const Schedule schedule = randomSchedule(seed * 7919u + static_cast<unsigned>(level), kTicks);
    for (std::int64_t t = 1; t <= kTicks; ++t) {
      run.tick(schedule);
      ASSERT_EQ(run.difference(), "") << "after tick " << t;
    }
  }
}

TEST_P(ModelAgreement, PlannedScheduleGoesAlikeToTheClear) {
  const int level = GetParam();
  Lockstep run(level, 1000);
  const PlayField* looks[] = {&run.field()};
  const Plan plan = planCourse(looks, "level " + std::to_string(level));
  ASSERT_TRUE(plan.complete());
  const std::int64_t end = *plan.goldTick + 150;  // past the clear and its panel
  for (std::int64_t t = 1; t <= end; ++t) {
    run.tick(plan.schedule);
    ASSERT_EQ(run.difference(), "") << "after tick " << t;
  }
  EXPECT_EQ(run.model().clearTick(), *plan.goldTick + 60);
  EXPECT_EQ(run.model().score(), plan.apples + 1);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ModelAgreement, ::testing::Range(1, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace course_check
