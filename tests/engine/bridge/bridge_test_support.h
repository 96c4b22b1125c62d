// Shared by the bridge tests: a scratch folder, whole-file helpers, a message sink that keeps
// what it is told, a fixed local time zone, and SDL events built the way SDL delivers them.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ro/file_store.h"
#include "temp_files.h"

namespace ro::bridge::testing {

using ro::test::readFile;
using ro::test::TempDir;
using ro::test::writeFile;

// Lines told, from any thread (the writers and the sender tell theirs); read them once the
// test has waited for those.
struct Messages {
  std::vector<std::string> lines;
  std::mutex mutex;
  MessageSink sink() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
  }
};

// Local time is UTC while it lives, so dates can be written down in the tests.
class UtcTimeZone {
 public:
  UtcTimeZone();
  ~UtcTimeZone();

 private:
  std::string saved_;
  bool had_ = false;
};

SDL_Event mouseButton(bool down, Uint8 button = SDL_BUTTON_LEFT, bool fromTouch = false);
SDL_Event mouseMotion();
SDL_Event finger(bool down, SDL_FingerID id = 1);
SDL_Event key(bool down, SDL_Scancode code, bool repeat = false);
SDL_Event plainEvent(Uint32 type);

}  // namespace ro::bridge::testing
