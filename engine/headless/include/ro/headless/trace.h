// The headless run's record of everything the game does to the outside: one "TICK WORD …" line
// per effect, TICK being the stage's tick index (0 during start-up).
#pragma once

#include <ostream>
#include <string_view>

#include "ro/stage.h"

namespace ro::headless {

class Trace {
 public:
  explicit Trace(std::ostream& out) : out_(out) {}
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Takes the tick index from this stage and prints its scene changes ("scene …") and its end
  // ("quit"). Until then every line is stamped 0.
  void attach(Stage& stage);

  // `words` is everything after the tick: "sound Sounds/coin9.wav". Control bytes inside it are
  // escaped, line breaks as "\n" and "\r" so that one effect stays one line, the others as
  // "\xNN" so that none acts on a terminal; every other byte is printed as it is.
  void line(std::string_view words);

  std::ostream& stream() { return out_; }

 private:
  std::ostream& out_;
  const Stage* stage_ = nullptr;
};

}  // namespace ro::headless
