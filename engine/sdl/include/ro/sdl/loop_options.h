// How SdlWindow::run paces and ends its loop. Defaults are the game's; tests inject the clock.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "ro/input.h"

namespace ro::sdl {

struct LoopOptions {
  // Monotonic seconds; SDL's performance counter when empty. A test drives a simulated display.
  std::function<double()> now;
  // Called to wait until the next tick falls due (when the renderer has no vsync, or the frame
  // had nothing new to show); a sleep of the thread to its precision when empty.
  std::function<void(double seconds)> sleep;
  // A stall of the display owes many ticks; beyond this many a frame they are dropped.
  int maxTicksPerFrame = 5;
  // Stop after this many rounds of the loop (0: no limit): a test that paces the frames itself.
  std::int64_t maxFrames = 0;
  // Stop after this many pictures presented (0: no limit). Rounds that show nothing new (a fast
  // display between ticks, the background) do not count.
  std::int64_t maxPresents = 0;
  // Stop after this many ticks (0: no limit): a stop in game time, whatever the frame rate.
  std::int64_t maxTicks = 0;
  // Drawn over the game after each frame, in canvas pixels with y down (the renderer's
  // logical size): the banner and leaderboard overlays of the desktop bridge.
  std::function<void(SDL_Renderer*)> overlay;
  // Sees every event before the game does; true when it took the event, which the game then
  // never gets (the desktop bridge's leaderboard overlay takes the click that closes it).
  std::function<bool(const SDL_Event&)> interceptEvent;
  // Sees every key the game would get, from the keyboard or a gamepad, named as the game names
  // it (ro/input.h), before the stage does; true when it took the key, which the stage then never
  // gets. Repeats of a held key come as presses too.
  std::function<bool(ro::Key key, bool pressed)> interceptKey;
  // Called at the start of every frame, before events are read (tests push events here).
  std::function<void(std::int64_t frame)> onFrame;
  // Save the window's picture once the game has run this many seconds of ticks.
  std::optional<double> screenshotAt;
  std::filesystem::path screenshotFile;
  // One byte is written to this file descriptor right after the first frame is presented, so a
  // parent process can time the start-up to the first picture; -1: none.
  int firstPresentFd = -1;

  // RO_SCREENSHOT_AT=SECONDS:FILE, RO_MAX_FRAMES=N (pictures presented), RO_MAX_TICKS=N and
  // RO_FIRST_PRESENT_FD=FD, for looking at and timing the real window path.
  static LoopOptions fromEnvironment();
};

struct LoopResult {
  std::int64_t frames = 0;    // rounds of the loop
  std::int64_t presents = 0;  // pictures shown: the first, one after each frame that ticked,
                              // and repaints
  std::int64_t ticks = 0;
  std::int64_t droppedTicks = 0;
  bool quitRequested = false;     // the window was closed (not the game's own end)
  bool screenshotFailed = false;  // screenshotAt came and the file could not be written (told)
};

}  // namespace ro::sdl
