/*
 * Parses the whole script first, so a bad line throws before any touch is queued. Touches go to
 * the stage and are flagged in `next`, which the following tick hands to the callback and clears.
 * The stage advances only through the callback, whose false ends the play at once.
 */
#include "tick_by_tick.h"

#include <stdexcept>
#include <string>

#include "ro/headless/script.h"

namespace ro::bench {

void playTickByTick(Stage& stage, std::string_view text,
                    const std::function<bool(Stage&, const TickInput&)>& tick) {
  const headless::Script script = headless::parseScript(text);
  if (script.error) {
    throw std::runtime_error("bench script line " + std::to_string(script.error->line) + ": " +
                             script.error->message);
  }
  TickInput next;
  auto run = [&] {
    const TickInput input = next;
    next = {};
    return tick(stage, input);
  };
  for (const headless::Command& c : script.commands) {
    switch (c.kind) {
      case headless::Command::Kind::Down:
        stage.queueTouchBegan({0, c.point});
        next.touchBegan = true;
        break;
      case headless::Command::Kind::Up:
        stage.queueTouchEnded({0, c.point});
        next.touchEnded = true;
        break;
      // A tap runs one tick between press and release. Tap, then Tick 3, makes four calls: the
      // first sees touchBegan, the second touchEnded.
      case headless::Command::Kind::Tap:
        stage.queueTouchBegan({0, c.point});
        next.touchBegan = true;
        if (!run()) return;
        stage.queueTouchEnded({0, c.point});
        next.touchEnded = true;
        break;
      case headless::Command::Kind::Tick:
        for (std::int64_t i = 0; i < c.ticks; ++i) {
          if (!run()) return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace ro::bench
