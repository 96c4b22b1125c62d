/*
 * Walks the script's commands in order, turning them into queued input, ticks, application calls
 * or trace lines. It leaves the loop once the stage has ended and returns at the first failed
 * screenshot. On both ways out the stage is closed before the trace is flushed, so anything
 * closing prints is flushed too.
 */
#include "ro/headless/script_runner.h"

#include <string>

#include "ro/headless/scene_dump.h"

namespace ro::headless {

namespace {
// Every touch of a script is the same finger, as a mouse would give.
constexpr int kTouchId = 0;
}  // namespace

int runScript(const Script& script, std::string_view scriptName, HeadlessPlatform& platform,
              Application& app, std::ostream& err) {
  Stage& stage = platform.engine().stage();
  Trace& trace = platform.trace();
  // Checks for the end before each tick: if the game ends in the third of five, the last two never
  // run.
  auto ticks = [&](std::int64_t n) {
    for (std::int64_t i = 0; i < n && !stage.ended(); ++i) stage.tick();
  };

  for (const Command& c : script.commands) {
    if (stage.ended()) break;
    switch (c.kind) {
      case Command::Kind::Tick:
        ticks(c.ticks);
        break;
      case Command::Kind::Down:
        stage.queueTouchBegan({kTouchId, c.point});
        break;
      case Command::Kind::Up:
        stage.queueTouchEnded({kTouchId, c.point});
        break;
      case Command::Kind::Tap:
        // The touch needs a tick between its two halves. The release is only queued here, so a tap
        // followed by a tick command of 3 advances four ticks, with the release waiting from the
        // first.
        stage.queueTouchBegan({kTouchId, c.point});
        ticks(1);
        if (!stage.ended()) stage.queueTouchEnded({kTouchId, c.point});
        break;
      case Command::Kind::Press:
        stage.queueKeyPressed(c.key);
        break;
      // Key queues a release alone, with no press before it.
      case Command::Kind::Key:
      case Command::Kind::Release:
        stage.queueKeyReleased(c.key);
        break;
      case Command::Kind::Background:
        app.enteredBackground();
        break;
      case Command::Kind::Foreground:
        app.willEnterForeground();
        break;
      case Command::Kind::Dump:
        trace.line("dump " + toLine(dumpStage(stage)));
        break;
      case Command::Kind::Store:
        for (const auto& [key, value] : platform.store().values()) {
          trace.line("stored " + key + " " + std::to_string(value));
        }
        break;
      case Command::Kind::Put:
        // Goes through the tracing store, so the change shows in the trace as the game's own
        // would.
        platform.store().setInt(c.name, c.value);
        platform.store().flush();
        break;
      case Command::Kind::Screenshot:
        if (auto problem = platform.screenshot(c.name)) {
          // Closing and flushing come first, so that the problem is written after the whole trace.
          stage.close();
          trace.stream().flush();
          err << scriptName << ":" << c.line << ": " << *problem << "\n";
          return 1;
        }
        break;
    }
  }
  // The end of the script is the end of the game: a run it ends keeps what it owes.
  stage.close();
  trace.stream().flush();
  return 0;
}

}  // namespace ro::headless
