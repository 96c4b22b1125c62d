// robo-orchard: the game in a window, or headless from a script for tests and bug reports.
#include <csignal>
#include <iostream>
#include <variant>

#include "app/settings.h"
#include "course_check/course_check.h"
#include "modes.h"
#include "paths.h"
#include "ro/stderr_line.h"
#include "setting_checks.h"
#include "version.h"

namespace ro::app {

void complain(const std::string& line) { ro::writeStderrLine(line); }

}  // namespace ro::app

int main(int argc, char** argv) {
  using namespace ro::app;
  // Before anything can go wrong: every line for the player, the engine's too, carries it.
  ro::setStderrProgramName(kProgramName);
  // Under a file-size limit (ulimit -f) the first save past it ended the game by SIGXFSZ, the
  // change lost; ignored, that write fails with EFBIG, which the store tells and retries.
  std::signal(SIGXFSZ, SIG_IGN);
  auto parsed = parseOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& options = std::get<Options>(parsed);

  Settings settings;
  if (options.settings) {
    SettingsFile file =
        readSettingsFile(*options.settings, game::settings::kKnownKeys, settingProblem);
    if (file.error) {
      complain("--settings: " + *file.error);
      return 2;
    }
    settings = std::move(file.entries);
  }
  // Applied last, so the command line wins over the file.
  if (options.leaderboardId) {
    settings.emplace_back(game::settings::kLeaderboardIdKey, *options.leaderboardId);
  }

  std::string noAssetDir;
  const auto found = options.assets ? options.assets : defaultAssetDir(noAssetDir);
  if (!found) {
    complain(noAssetDir);
    return 1;
  }
  const std::filesystem::path& assets = *found;
  if (options.checkCourses) {
    const course_check::CourseCheckOptions check{
        .outDir = options.out,
        .level = options.level != 0 ? std::optional(options.level) : std::nullopt,
        .assets = assets};
    return course_check::runCourseCheck(check, std::cout);
  }
  if (options.replay) return runReplay(options, assets, settings);
  return options.headless ? runHeadless(options, assets, settings)
                          : runWindow(options, assets, settings);
}
