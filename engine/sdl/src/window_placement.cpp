/*
 * Computes where the window's content goes on the screens SDL reports. A first start gets a
 * centred whole multiple of the canvas; a remembered placement is resized and shifted onto the
 * screen holding its centre, or centred on the first one. Both only calculate and leave moving the
 * window to the caller.
 */
#include "ro/sdl/window_placement.h"

#include <algorithm>
#include <cmath>

namespace ro::sdl {

namespace {
bool holds(const SDL_Rect& screen, int x, int y) {
  return x >= screen.x && x < screen.x + screen.w && y >= screen.y && y < screen.y + screen.h;
}
}  // namespace

WindowPlacement firstPlacement(Size canvas, const SDL_Rect& screen) {
  const double fit =
      std::min(kFirstStartShare * screen.w / canvas.w, kFirstStartShare * screen.h / canvas.h);
  // A fit of 2.7 gives 2 and 0.6 still gives 1, so the window may exceed a small screen.
  const int times = std::max(1, static_cast<int>(std::floor(fit)));
  WindowPlacement p;
  p.w = static_cast<int>(canvas.w) * times;
  p.h = static_cast<int>(canvas.h) * times;
  p.x = screen.x + (screen.w - p.w) / 2;
  p.y = screen.y + (screen.h - p.h) / 2;
  return p;
}

WindowPlacement placeOnScreens(WindowPlacement p, std::span<const SDL_Rect> screens, Size minimum,
                               FrameExtents frame) {
  if (screens.empty()) return p;
  const int cx = p.x + p.w / 2, cy = p.y + p.h / 2;
  const auto home = std::find_if(screens.begin(), screens.end(),
                                 [&](const SDL_Rect& s) { return holds(s, cx, cy); });
  // What the content may take of the screen: the frame goes round it.
  const SDL_Rect& whole = home != screens.end() ? *home : screens.front();
  const SDL_Rect screen{whole.x + frame.left, whole.y + frame.top,
                        std::max(1, whole.w - frame.left - frame.right),
                        std::max(1, whole.h - frame.top - frame.bottom)};
  p.w = std::max(static_cast<int>(minimum.w), std::min(p.w, screen.w));
  p.h = std::max(static_cast<int>(minimum.h), std::min(p.h, screen.h));
  if (home == screens.end()) {
    p.x = screen.x + (screen.w - p.w) / 2;
    p.y = screen.y + (screen.h - p.h) / 2;
  } else {
    // The inner max keeps the upper bound from falling below the lower when the minimum leaves the
    // window wider than the screen. Without a frame, on a screen from 0 to 1920, a window 800 wide
    // at 1500 moves to 1120.
    p.x = std::clamp(p.x, screen.x, std::max(screen.x, screen.x + screen.w - p.w));
    p.y = std::clamp(p.y, screen.y, std::max(screen.y, screen.y + screen.h - p.h));
  }
  return p;
}

std::vector<SDL_Rect> usableScreens() {
  std::vector<SDL_Rect> screens;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect area;
    // Failed or empty displays are skipped, so an index into the result need not be SDL's display
    // number.
    if (SDL_GetDisplayUsableBounds(i, &area) == 0 && area.w > 0 && area.h > 0) {
      screens.push_back(area);
    }
  }
  return screens;
}

}  // namespace ro::sdl
