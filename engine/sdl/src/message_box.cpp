/*
 * Wraps a line of text to a column limit and shows it in a blocking SDL error box, or shows
 * nothing when video cannot start or its driver has no visible window.
 */
#include "ro/sdl/message_box.h"

#include <SDL2/SDL.h>

#include <csignal>

#include "ro/utf8.h"

namespace ro::sdl {

std::string messageBoxText(std::string_view line) {
  const std::string shown = shownText(line);
  std::string out;
  std::string_view rest = shown;
  std::size_t column = 0;
  std::size_t lastSpace = std::string::npos;  // in `out`, on the line being filled
  while (!rest.empty()) {
    const std::string_view before = rest;
    popCodePoint(rest);  // shownText left nothing that is not UTF-8
    const std::string_view character = before.substr(0, before.size() - rest.size());
    if (character == " ") lastSpace = out.size();
    out.append(character);
    // Breaks at the last space once the line overflows: were the limit 5, "ab cdef" would break on
    // reading e. A longer word stays whole until the next space.
    if (++column > kMessageBoxColumns && lastSpace != std::string::npos) {
      out[lastSpace] = '\n';
      column = 0;
      // The carried word is recounted in code points, here 3 for "cde".
      std::string_view carried = std::string_view(out).substr(lastSpace + 1);
      while (!carried.empty() && popCodePoint(carried)) ++column;
      lastSpace = std::string::npos;
    }
  }
  return out;
}

void showErrorBox(std::string_view line) {
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  const char* name = SDL_GetCurrentVideoDriver();
  const std::string_view driver = name != nullptr ? name : "";
  if (driver != "offscreen" && driver != "dummy") {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Robo Orchard", messageBoxText(line).c_str(),
                             nullptr);
  }
  // SDL counts these calls, so video started elsewhere stays up.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace ro::sdl
