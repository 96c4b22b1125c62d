// Where the desktop window opens: its windowed rectangle in screen coordinates and whether it
// fills the screen. A first start opens at the largest whole multiple of the canvas that fits
// 85 % of the screen; a remembered placement is brought onto the screens present now.
#pragma once

#include <SDL2/SDL.h>

#include <span>
#include <vector>

#include "ro/geometry.h"

namespace ro::sdl {

struct WindowPlacement {
  int x = 0, y = 0;  // the top-left corner of the window's content
  int w = 0, h = 0;
  bool fullscreen = false;  // the rectangle is then where leaving full screen goes back to
  bool operator==(const WindowPlacement&) const = default;
};

inline constexpr double kFirstStartShare = 0.85;

// The window manager's frame round the content (title bar, borders), in screen coordinates.
struct FrameExtents {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Centred on `screen`; the canvas's own size where not even that fits 85 % of it.
WindowPlacement firstPlacement(Size canvas, const SDL_Rect& screen);

// On the screen that holds the remembered window's centre, shrunk to fit it with its `frame`
// (but never below `minimum`) and moved inside it; centred on the first screen when its centre
// is on none (a screen since unplugged). Unchanged when there are no screens to go by.
WindowPlacement placeOnScreens(WindowPlacement remembered, std::span<const SDL_Rect> screens,
                               Size minimum, FrameExtents frame = {});

// The usable area of every display (without the desktop's panels), in SDL's order.
std::vector<SDL_Rect> usableScreens();

}  // namespace ro::sdl
