// Shared by the bridge tests: a scratch folder, whole-file helpers, a message sink that keeps
// what it is told, a fixed local time zone, and SDL events built the way SDL delivers them.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ro/file_store.h"

namespace ro::bridge::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Names in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

struct Messages {
  std::vector<std::string> lines;
  MessageSink sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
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
