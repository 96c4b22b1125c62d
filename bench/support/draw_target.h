// Where a drawing benchmark's frames go: SDL's software renderer on an 800 × 480 surface, or a
// window's accelerated renderer (no vsync) when the video driver has one; and how a frame is
// finished so that the work really happens.
#pragma once

#include <memory>
#include <string>

#include "ro/sdl/handles.h"

namespace ro::bench {

struct DrawTarget {
  std::string name;  // "software", or the video driver and renderer, such as "x11-opengl"
  sdl::SurfacePtr surface;
  sdl::WindowPtr window;
  sdl::RendererPtr renderer;

  void finish() const;
};

enum class WindowRenderer { Accelerated, Software };

// Null when SDL cannot make it; the window's says why on stdout.
std::unique_ptr<DrawTarget> softwareTarget();
// A window of w × h pixels showing the 800 × 480 canvas (its logical size) with its present,
// drawn by the video driver's accelerated renderer or by SDL's software one.
std::unique_ptr<DrawTarget> windowTarget(WindowRenderer kind = WindowRenderer::Accelerated,
                                         int w = 800, int h = 480);

}  // namespace ro::bench
