/*
 * Sends formatted lines to the log service and keeps string settings by key.
 */
#include "ro/engine.h"

#include <cstdio>

namespace ro {

Engine::Engine(std::filesystem::path assetRoot, Services services)
    : services_(services), images_(std::move(assetRoot)) {}

void Engine::log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  services_.log.write(line);
}

const std::string& Engine::setting(std::string_view key) const {
  // Static, because an absent key returns a reference that must outlive the call.
  static const std::string kEmpty;
  auto it = settings_.find(key);
  return it == settings_.end() ? kEmpty : it->second;
}

void Engine::setSetting(std::string_view key, std::string value) {
  settings_[std::string(key)] = std::move(value);
}

}  // namespace ro
