// The desktop window: a window of a whole multiple of the canvas (or where it was last time),
// resizable down to half the canvas and switched to full screen and back at any time, whose
// renderer shows the canvas letterboxed at any size; and the fixed-tick main loop that feeds it
// input and draws the stage.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ro/application.h"
#include "ro/draw_list.h"
#include "ro/engine.h"
#include "ro/sdl/draw_renderer.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/handles.h"
#include "ro/sdl/loop_options.h"
#include "ro/sdl/window_placement.h"
#include "ro/services.h"

namespace ro::sdl {

struct WindowOptions {
  std::filesystem::path assetRoot;
  // Shared with the text measurer, so labels are sized and drawn with the same fonts.
  std::shared_ptr<FontCache> fonts;
  bool fullscreen = false;  // fullscreen on the desktop's own mode, whatever place() says
  // Opened hidden, until show(): the window and its renderer can be set up while the start-up
  // check still runs, and nothing is seen of a start that the check then stops.
  bool hidden = false;
  Size canvas{800, 480};
  std::string title = "Robo Orchard";
};

class SdlWindow : public ro::Display {
 public:
  // Needs an SdlContext with video for as long as it lives. Opens nothing yet.
  explicit SdlWindow(WindowOptions options);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window and its renderer (an accelerated one with vsync when there is one, else
  // the software one). The problem, also written to stderr, when neither can be made.
  std::optional<std::string> open();
  bool isOpen() const { return drawer_ != nullptr; }
  // Shows a window opened hidden.
  void show();

  bool hasView() override { return isOpen(); }
  // The view the application asks for when it finds none. The name is kept as the view's
  // (viewName()); the window shows the game's title from the options.
  void createView(std::string_view name) override;
  const std::string& viewName() const { return viewName_; }

  // Runs until the window is closed, the stage ends or a bound of `options` is reached.
  // launchFinished() is the caller's, before this. Needs an open window.
  LoopResult run(ro::Engine& engine, ro::Application& app, const LoopOptions& options = {});

  // Opened, the window has a first start's size; this moves it where it was when the game last
  // closed, onto the screens present (and to full screen, if it was), best before show().
  void place(const WindowPlacement& remembered);
  // Full screen at the desktop's size, and back to the window as it was; F11 and Alt+Enter in
  // the loop.
  bool isFullscreen() const;
  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!isFullscreen()); }
  // The window now, to open it the same way next time.
  WindowPlacement placement() const;

  // Saves what the renderer holds now (the canvas area, at the window's pixel size).
  std::optional<std::string> screenshot(const std::filesystem::path& file) const;

  SDL_Window* window() const { return window_.get(); }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  DrawListRenderer& drawer() { return *drawer_; }
  const std::string& rendererName() const { return rendererName_; }
  bool vsync() const { return vsync_; }
  bool accelerated() const { return accelerated_; }

 private:
  class Loop;
  // SDL puts the window's frame where the content is to be, by the frame's size as the window
  // manager last told it (none before the window is first shown).
  void moveContentTo(int x, int y);
  // Whether a window manager frames the window now and has told SDL the frame's size.
  bool learnFrame();
  void awaitFrame();
  void restoreWindowed();
  Size minimumSize() const;

  WindowOptions options_;
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<DrawListRenderer> drawer_;
  WindowPlacement windowed_;  // where leaving full screen goes back to
  std::string viewName_;
  std::string rendererName_;
  bool vsync_ = false;
  bool accelerated_ = false;
  enum class Frame { Unknown, Framed, None };
  Frame frame_ = Frame::Unknown;  // what frames the window, as seen so far
  FrameExtents frameExtents_;     // the frame's size when it was last seen
};

}  // namespace ro::sdl
