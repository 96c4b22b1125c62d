// A headless run's script: one command a line, '#' starts a comment, blank lines are skipped.
// The whole text is checked before anything runs, so a bad line never leaves a half-done run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ro/geometry.h"
#include "ro/input.h"

namespace ro::headless {

struct Command {
  enum class Kind {
    Tick,
    Down,
    Up,
    Tap,
    Key,
    Press,
    Release,
    Background,
    Foreground,
    Dump,
    Store,
    Put,
    Screenshot
  };
  Kind kind = Kind::Tick;
  int line = 0;            // 1-based, for messages about this command
  std::int64_t ticks = 0;  // Tick (`wait` becomes a Tick of round(S × 60))
  Vec2 point;              // Down, Up, Tap
  Key key = Key::Other;    // Key, Press, Release
  std::string name;  // Key, Press, Release: the name as written; Put: the key; Screenshot: the file
  int value = 0;     // Put
};

struct ScriptError {
  int line = 0;
  std::string message;  // "unknown command 'jump'"
};

struct Script {
  std::vector<Command> commands;
  std::optional<ScriptError> error;  // the first bad line; commands is then empty
};

Script parseScript(std::string_view text);

// "back" and "escape" are the back key, "backspace" too (its own code), "enter"/"return",
// "space", "up", "down", "left", "right", "tab" and "shift+tab" their keys, "pad-a", "pad-b",
// "pad-start", "pad-up", "pad-down", "pad-left" and "pad-right" a gamepad's buttons; any other
// name is a key the game does not know. Case does not matter.
Key keyNamed(std::string_view name);

}  // namespace ro::headless
