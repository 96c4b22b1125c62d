/*
 * Turns the command line into an Options, or into the exit status to end with at once. Validators
 * judge each value as text before it is converted, and the needs and excludes links then refuse
 * flags that do not go together. The one rule those links cannot express is tested by hand after
 * parsing. Refusals made here are told in one line on stderr and end in status 2.
 */
#include "options.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "app/settings.h"
#include "levels/level_table.h"
#include "paths.h"
#include "ro/stderr_line.h"
#include "setting_checks.h"
#include "version.h"

namespace ro::app {

namespace {

// True only if the number is the entire string. For "7x" from_chars reads 7 and stops at the x, so
// end falls short and the text is refused. An empty string, a leading space or plus sign, and a
// number too large for T fail too.
template <typename T>
bool parseWhole(const std::string& s, T& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// A validator returns an empty string to accept and a message to refuse. "0" parses but fails the
// lower bound, which matters because main takes level 0 to mean that no level was given.
const CLI::Validator kLevel(
    [](std::string& s) -> std::string {
      int n = 0;
      if (parseWhole(s, n) && n >= 1 && n <= game::kLevelCount) return {};
      return "'" + s + "' is not a level number from 1 to " + std::to_string(game::kLevelCount);
    },
    "", "level");

// "-5" parses but is below 0, and "1.5" stops at the dot, so both are refused. The range is that
// of 64 bits, not of int.
const CLI::Validator kSeconds(
    [](std::string& s) -> std::string {
      std::int64_t n = 0;
      if (parseWhole(s, n) && n >= 0) return {};
      return "'" + s + "' is not a whole number of seconds, 0 or more";
    },
    "", "seconds");

// The settings file's own rule for the same setting (setting_checks.h).
const CLI::Validator kLeaderboardId(
    [](std::string& s) -> std::string {
      // No problem comes back as an empty optional, which becomes the empty string that means
      // accepted.
      return settingProblem(game::settings::kLeaderboardIdKey, s).value_or("");
    },
    "", "leaderboard id");

// The help already names the kind of value; the validators would repeat it ("FILE:FILE").
CLI::Validator quiet(CLI::Validator v) {
  // The validator is taken by value, so CLI11's shared ExistingFile and ExistingDirectory keep
  // their descriptions.
  v.description("");
  return v;
}

}  // namespace

std::variant<Options, int> parseOptions(int argc, char** argv) {
  // The options below are bound to these fields by reference and write to them during parse, so a
  // field whose option is absent keeps its default.
  Options o;
  CLI::App cli{"Robo Orchard: shoot the apples off the pipes.", "robo-orchard"};
  cli.set_version_flag("--version", std::string(kProgramName) + " " + kVersion);
  cli.footer(
      "Window:   robo-orchard [--data-dir DIR] [--assets DIR] [--fullscreen] [--level N]\n"
      "                       [--leaderboard-id ID] [--settings FILE]\n"
      "Headless: robo-orchard --headless --script FILE [--data-dir DIR] [--assets DIR]\n"
      "                       [--clock SECONDS] [--level N]\n"
      "Courses:  robo-orchard --check-courses [--out DIR] [--level N] [--assets DIR]\n"
      "Replay:   robo-orchard --replay FILE [--headless] [--assets DIR] [--fullscreen]\n"
      "\n"
      "Controls: hold the left mouse button to rise, click to shoot; Escape or Backspace\n"
      "          is the back key (level → level select → menu → quit).\n"
      "Keyboard: hold Space or Up to rise, every press is a shot; where a screen has\n"
      "          buttons, the arrows and Tab (Shift+Tab back) move the focus and Enter or\n"
      "          Space presses the focused button.\n"
      "Gamepad:  hold A to rise, every press is a shot or presses the focused button;\n"
      "          the d-pad or left stick moves the focus, Start presses, B is back.\n"
      "Screen:   F11 or Alt+Enter switches full screen at any time; the window's size,\n"
      "          place and full screen are kept in the data folder (window.txt).\n"
      "Progress: saved in the data folder (--data-dir DIR), by default the per-user\n"
      "          folder " +
      defaultDataDirText() +
      "\n"
      "          ($XDG_DATA_HOME in place of ~/.local/share when it is an absolute path).\n"
      "Exit status: 0 done; 1 a bad asset, no display (or one lost while playing), a\n"
      "             data folder that is unusable or in use by another game, or a\n"
      "             screenshot that cannot be written; 2 a bad option, settings line or\n"
      "             script line, or a replay that is damaged, foreign or does not replay\n"
      "             to its recorded end.");

  auto* headless = cli.add_flag("--headless", o.headless, "Run without a window, from a script");
  auto* script = cli.add_option("--script", o.script, "The script of a headless run")
                     ->type_name("FILE")
                     ->check(quiet(CLI::ExistingFile));
  // Unlike --assets, this has no check that the folder exists, so a path that is not there yet
  // gets through parsing.
  auto* dataDir =
      cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress")->type_name("DIR");
  cli.add_option("--assets", o.assets, "Folder of the game's images, sounds and font")
      ->type_name("DIR")
      ->check(quiet(CLI::ExistingDirectory));
  auto* fullscreen =
      cli.add_flag("--fullscreen", o.fullscreen, "Open full screen, whatever the last run left");
  auto* level = cli.add_option("--level", o.level,
                               "Open this level (1 to " + std::to_string(game::kLevelCount) +
                                   ") right after start-up")
                    ->type_name("N")
                    ->check(kLevel);
  auto* clock = cli.add_option("--clock", o.clock, "Fixed wall-clock seconds (the random seed)")
                    ->type_name("SECONDS")
                    ->check(kSeconds);
  cli.add_option("--leaderboard-id", o.leaderboardId, "Leaderboard of the total score")
      ->type_name("ID")
      ->check(kLeaderboardId);
  cli.add_option("--settings", o.settings, "A file of 'key = value' settings")
      ->type_name("FILE")
      ->check(quiet(CLI::ExistingFile));
  auto* check = cli.add_flag("--check-courses", o.checkCourses,
                             "Find and prove a clearing schedule for every level (or --level N)");
  auto* out = cli.add_option("--out", o.out, "Folder for the schedules of --check-courses")
                  ->type_name("DIR");
  // needs works one way: --out without --check-courses is refused, while --check-courses alone is
  // fine. excludes works both ways, whichever of the two options declares it.
  out->needs(check);
  check->excludes(headless)->excludes(fullscreen);
  script->needs(headless);
  clock->needs(headless);
  fullscreen->excludes(headless);

  // Replays: a recorded run played back, watched in the window or proven headless. It brings its
  // own level and seed, and plays on a scratch store, so it takes no data folder.
  auto* replay = cli.add_option("--replay", o.replay,
                                "Play a recorded run back (headless: print its trace, prove it)")
                     ->type_name("FILE")
                     ->check(quiet(CLI::ExistingFile));
  // --headless, --fullscreen and --assets stay allowed with a replay, though the first two still
  // exclude each other.
  replay->excludes(script)->excludes(check)->excludes(clock)->excludes(level)->excludes(dataDir);

  // Help and version requests arrive as exceptions derived from ParseError, so they must be caught
  // before it, or asking for help would end as a bad option. For them cli.exit prints the text and
  // gives 0. For real errors its own codes are passed over in favour of 2, the status the help
  // text promises.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    writeStderrLine(std::string(e.what()) + " (see --help)");
    return 2;
  }
  // A headless run needs either of two options, and needs can only demand a particular one, so
  // this is tested here. "--headless" alone ends in 2, while "--headless --replay FILE" goes on.
  if (o.headless && o.script.empty() && !o.replay) {
    writeStderrLine("--headless requires --script or --replay (see --help)");
    return 2;
  }
  return o;
}

}  // namespace ro::app
