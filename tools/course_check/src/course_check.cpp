/*
 * Plans each requested level on a model, then proves the plan by playing its script through the
 * real scene. For each level, the play fields feed the planner, the planned schedule is played
 * again on the model to learn how long the script must run on, and the script then goes through
 * the scene under changing clocks until every look has been met. Only a run that agrees in all
 * looks has its replay kept and its expectations written into the script. Problems do not stop the
 * check: they gather in the level's result, are printed below the table and decide the exit code.
 */
#include "course_check/course_check.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "course_check/model_run.h"
#include "course_check/planner.h"
#include "course_check/quiet_platform.h"
#include "course_check/scene_replay.h"
#include "levels/asset_sets.h"
#include "levels/level_table.h"

namespace course_check {

namespace {

// Also printed in the script's command line, so that command starts from the same clock as the
// first proof run.
constexpr std::int64_t kFirstClock = 1000;
constexpr int kClocksToTry = 64;  // enough to meet each of the three looks many times over

// The score starts as the planner's and is replaced by the scene's once proven. Ticks stay empty
// unless the run is both proven and cleared, and the table then shows a dash.
struct LevelResult {
  int level = 0;
  int apples = 0;
  int score = 0;
  std::optional<std::int64_t> ticks;  // prompt tap to the clear key's write
  int touches = 0;
  bool proven = false;
  std::vector<std::string> problems;
};

// A level that does not draw its asset set uses set 0 alone. Sets that share a background collapse
// into one entry, since the background is what tells looks apart in the scene's outcome.
std::set<std::string> backgroundsOf(const game::LevelRecord& record) {
  std::set<std::string> out;
  const int draws = record.drawsAssetSet ? game::kAssetSetCount : 1;
  for (int d = 0; d < draws; ++d) out.emplace(game::assetSet(d).backgroundImage);
  return out;
}

// The images whose sizes the model takes, or the first that cannot be read.
std::optional<std::string> missingImage(ro::Engine& engine) {
  std::vector<std::string> images = {"image/apple.png", "image/goldApple.png", "image/check.png",
                                     "image/anywhere.png", "pixel.png"};
  for (int d = 0; d < game::kAssetSetCount; ++d) {
    images.emplace_back(game::assetSet(d).pipeHeadImage);
    images.emplace_back(game::assetSet(d).pipeBodyImage);
  }
  for (const std::string& path : images) {
    if (!engine.images().get(path)->valid) return path;
  }
  return std::nullopt;
}

// Plays the schedule on the model to where the run ends, for the script's closing wait.
ModelRun playOnModel(const PlayField& field, const Schedule& schedule) {
  ModelRun run(field);
  const std::int64_t lastTouch = schedule.touches.empty() ? 0 : schedule.touches.back().tick;
  auto next = schedule.touches.begin();
  for (std::int64_t t = 1; t <= lastTouch + field.frameCount(); ++t) {
    std::vector<Touch> touches;
    // Delivers all touches of this tick together. It relies on the schedule being in tick order
    // and starting at tick 1 or later: a touch whose tick has passed would never match and would
    // hold back those after it.
    for (; next != schedule.touches.end() && next->tick == t; ++next) {
      touches.push_back({next->down, kTouchPoint});
    }
    run.tick(touches);
    const bool ended = run.lost() || run.clearTick();
    // A run that ends early is still played up to the last touch, so the tick it stops at is not
    // before that touch.
    if (t >= lastTouch && ended) break;
    // Stops a course that neither clears nor loses on its last laid-out frame, counting from 0,
    // before another tick can scroll it further.
    if (run.built() && run.frame() + 1 >= field.frameCount()) break;
  }
  return run;
}

// Seconds to run after the last touch: past the clear (or the loss), and past the panel that
// saves the best score one or two seconds later.
double closingWait(const Schedule& schedule, const ModelRun& run) {
  const std::int64_t lastTouch = schedule.touches.empty() ? 0 : schedule.touches.back().tick;
  // Allows 60 ticks, one second, beyond the clear or the stop, and the next line adds 30 more.
  // With the last touch at tick 1000 and a loss at 1200, that is 1260 - 1000 + 30 = 290 ticks, or
  // 4.83 seconds, rounded up to 5. Shorter waits are raised to 3.
  const std::int64_t end = run.clearTick() ? *run.clearTick() + 60 : run.tickIndex() + 60;
  const double seconds = static_cast<double>(end - lastTouch + 30) / 60.0;
  return std::max(3.0, std::ceil(seconds));
}

std::string scriptName(int level) { return "level" + std::to_string(level) + ".script"; }
std::string replayName(int level) { return "level" + std::to_string(level) + ".replay"; }

void writeFile(const std::filesystem::path& file, const std::string& text,
               std::vector<std::string>& problems) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Flushing pushes the buffered text out now, so a file that could not be opened or filled is
  // reported as a problem of the level.
  if (!out.flush()) problems.push_back("cannot write " + file.string());
}

LevelResult checkLevel(int level, const CourseCheckOptions& options,
                       const std::filesystem::path& assets, ro::Engine& modelEngine) {
  // Dereferenced without a test: the caller has already limited the level to 1 through
  // kLevelCount.
  const game::LevelRecord& record = *game::levelRecord(level);
  LevelResult result;
  result.level = level;

  // Each field has its own heap allocation, so the raw pointers in `looks` stay valid while this
  // vector grows. The fields must live until the planner and the model run are done with them.
  std::vector<std::unique_ptr<PlayField>> fields;
  std::vector<const PlayField*> looks;
  for (const PipeLook& look : pipeLooksOf(record)) {
    fields.push_back(std::make_unique<PlayField>(modelEngine, record.course, look));
    looks.push_back(fields.back().get());
  }
  PlanOptions planOptions;
  planOptions.beamWidth = options.beamWidth;
  const Plan plan = planCourse(looks, "level " + std::to_string(level), planOptions);
  result.apples = plan.apples;
  result.touches = plan.schedule.presses();
  result.score = plan.collected + (plan.clears() ? 1 : 0);
  result.problems = plan.problems;

  const ModelRun modelled = playOnModel(*looks.front(), plan.schedule);
  // The planner's totals are checked against a separate play of its touches. A mismatch is
  // recorded but the proof still runs.
  if (modelled.score() != result.score || modelled.clearTick().has_value() != plan.clears()) {
    result.problems.push_back("level " + std::to_string(level) +
                              ": the planner and the model disagree about this schedule");
  }

  ScriptNotes notes;
  const std::string clearKey(record.clearKey.name);
  const std::string bestKey(record.bestScoreKey.name);
  notes.comments = {
      "Level " + std::to_string(level) + ": " + std::to_string(plan.collected) + " of " +
          std::to_string(plan.apples) + " apples" + (plan.clears() ? ", then the gold apple" : "") +
          "; " + std::to_string(result.touches) + " touches. Written by check-courses.",
      "robo-orchard --headless --script " + scriptName(level) + " --level " +
          std::to_string(level) + " --clock " + std::to_string(kFirstClock) +
          " --data-dir EMPTY_DIR",
      "The proven run is also kept as a replay: robo-orchard --replay " + replayName(level),
  };
  notes.waitAfter = closingWait(plan.schedule, modelled);
  // This first version carries no expectations, as the scene has not yet given its results. It is
  // also the version written out if the proof fails.
  std::string script = toScript(plan.schedule, notes);

  // The proof: the real scene, once under each look the level can draw.
  std::set<std::string> unseen = backgroundsOf(record);
  // The first look's outcome is the reference for the others, and its presence afterwards means
  // that no compared run disagreed.
  std::optional<SceneOutcome> first;
  for (int i = 0; i < kClocksToTry && !unseen.empty(); ++i) {
    const SceneOutcome outcome = replayInScene(script, level, assets, kFirstClock + i);
    if (!outcome.problem.empty()) {
      result.problems.push_back("level " + std::to_string(level) + ": " + outcome.problem);
      break;
    }
    // Nothing is erased when this clock drew a look already compared, so the outcome is skipped.
    if (unseen.erase(outcome.background) == 0) continue;
    if (!first) first = outcome;
    // The clear tick must be the same in every look. The stored best score equals the label's only
    // if the script ran long enough for the game to save it.
    const bool good = outcome.cleared == plan.clears() && outcome.score == result.score &&
                      outcome.bestScore == outcome.score && outcome.clearTick == first->clearTick;
    if (!good) {
      result.problems.push_back(
          "level " + std::to_string(level) + ": in the scene with " + outcome.background +
          " the schedule ends with score " + std::to_string(outcome.score) + " and " + clearKey +
          " " + (outcome.cleared ? "1" : "0") + "; the model said " + std::to_string(result.score) +
          (plan.clears() ? " and a clear" : " and no clear"));
      // Dropping the reference keeps the branches below from taking the run as proven.
      first.reset();
      break;
    }
  }
  const std::filesystem::path replayFile = options.outDir / replayName(level);
  if (first && unseen.empty() && first->replay.empty()) {
    result.problems.push_back("level " + std::to_string(level) +
                              ": the scene kept no replay of the proven run");
  } else if (first && unseen.empty()) {
    result.proven = true;
    result.score = first->score;
    // Counted from the prompt tap, not from the scene's start: with the prompt at tick 1, a clear
    // at tick 1200 gives 1199.
    if (first->clearTick) result.ticks = *first->clearTick - planOptions.promptTick;
    if (first->cleared) notes.expected.emplace_back(clearKey, 1);
    notes.expected.emplace_back(bestKey, first->bestScore);
    // Only `# expect` comment lines are added; the touches and the wait are those just proven.
    script = toScript(plan.schedule, notes);
    // The run as the scene itself recorded it, under the first clock's look.
    writeFile(replayFile, first->replay, result.problems);
  } else if (first) {
    result.problems.push_back("level " + std::to_string(level) +
                              ": some of its looks never came up in the scene to be proven");
  }
  // A replay left from an earlier check would stand for a run that is no longer proven.
  if (!result.proven) {
    // The error code overload does not throw, and a replay that does not exist is no concern here.
    std::error_code ignored;
    std::filesystem::remove(replayFile, ignored);
  }

  // Written for unproven levels too, so the best schedule found can still be played and studied.
  writeFile(options.outDir / scriptName(level), script, result.problems);
  return result;
}

void printTable(const std::vector<LevelResult>& results, std::ostream& out) {
  out << "| Level | Apples | Score | Ticks to clear | Touches |\n";
  out << "|---:|---:|---:|---:|---:|\n";
  for (const LevelResult& r : results) {
    out << "| " << r.level << " | " << r.apples << " | " << r.score << " | "
        << (r.ticks ? std::to_string(*r.ticks) : std::string("—")) << " | " << r.touches << " |\n";
  }
  out << "\nScore: reached in the real level scene (each collecting shot adds 1). Ticks to clear: "
         "from the tick that delivers the start-prompt tap to the tick whose clear check writes "
         "LV<n>CLEAR, one second after the gold apple is shot. Touches: presses, the prompt tap "
         "included. Each schedule was played through the real level scene once in each look its "
         "level can draw.\n";
  bool anyProblem = false;
  for (const LevelResult& r : results) {
    for (const std::string& p : r.problems) {
      // The blank line goes out once, before the first problem, to part the list from the
      // paragraph above.
      if (!anyProblem) out << "\n";
      anyProblem = true;
      out << "- " << p << "\n";
    }
  }
}

}  // namespace

int runCourseCheck(const CourseCheckOptions& options, std::ostream& out) {
  if (options.level && (*options.level < 1 || *options.level > game::kLevelCount)) {
    out << "check-courses: there is no level " << *options.level << " (levels are 1 to "
        << game::kLevelCount << ")\n";
    return 2;
  }
  const std::filesystem::path& assets = options.assets;
  // One engine serves the play fields of all levels, so it is created here, outside the loop, and
  // outlives them.
  QuietPlatform model(assets, kFirstClock);
  if (const auto missing = missingImage(model.engine())) {
    out << "check-courses: cannot read the image " << *missing << " in " << assets.string() << "\n";
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(options.outDir, error);
  if (error || !std::filesystem::is_directory(options.outDir)) {
    out << "check-courses: cannot make the folder " << options.outDir.string() << "\n";
    return 2;
  }

  std::vector<LevelResult> results;
  // A given level becomes both ends of the range, so the loop runs once; otherwise it covers the
  // whole table.
  const int firstLevel = options.level.value_or(1);
  const int lastLevel = options.level.value_or(game::kLevelCount);
  for (int level = firstLevel; level <= lastLevel; ++level) {
    results.push_back(checkLevel(level, options, assets, model.engine()));
  }
  printTable(results, out);
  const bool allGood = std::all_of(results.begin(), results.end(), [](const LevelResult& r) {
    // Proven means only that the scene bears out the plan, which may still miss apples. With 10
    // apples the score must be 11; a proven run that takes 9 and the gold scores 10 and makes the
    // result 1.
    return r.proven && r.problems.empty() && r.score == r.apples + 1;
  });
  return allGood ? 0 : 1;
}

}  // namespace course_check
