// One line for a player who started the game from a desktop menu and sees no stderr: where
// there is a display, it is shown in a box as well.
#pragma once

#include <string>
#include <string_view>

namespace ro::sdl {

// The box draws its text as it is given: a long line ran off a 1024-pixel screen, and the box
// stopped at the first byte that was not UTF-8. This is the line as stderr shows it (no control
// byte, nothing but UTF-8: ro/utf8.h's shownText), broken at spaces into lines of at most
// kMessageBoxColumns characters where it can be.
inline constexpr std::size_t kMessageBoxColumns = 64;
std::string messageBoxText(std::string_view line);

// For a start that stops, before anything is saved: SIGTERM and SIGINT end the process while
// the box waits, as the box's own loop never hears SDL's handlers of them. Nothing is shown on
// the offscreen and dummy drivers.
void showErrorBox(std::string_view line);

}  // namespace ro::sdl
