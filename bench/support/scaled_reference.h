// The reference a drawing benchmark measures the game against in a window larger than the
// canvas: the fastest SDL program we know for the same-looking picture, with no engine. Built
// once from a frame's draw list for one renderer at one window scale: every image is a texture
// at the window's scale (nearest texels, as SDL's own scaled copy picks them), an opaque one in
// the window's pixel layout, copied 1:1 with SDL_RenderCopy (unblended when opaque at full
// opacity); a small turned image is an upright
// copy of itself turned beforehand to the nearest of 64 steps, its box as tight as that step
// allows; solid boxes are SDL_RenderFillRect; labels are copied from their texture; anything
// else is SDL_RenderGeometry. It draws in the output's pixels (no logical size).
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ro/draw_list.h"
#include "ro/sdl/handles.h"
#include "ro/sdl/text_textures.h"

namespace ro::bench {

class ScaledReference {
 public:
  // `scale`: output pixels per canvas point; the canvas is letterboxed at `origin`.
  ScaledReference(SDL_Renderer* renderer, const DrawList& list, float scale, SDL_Point origin);
  ~ScaledReference();
  ScaledReference(const ScaledReference&) = delete;
  ScaledReference& operator=(const ScaledReference&) = delete;

  // Clears and draws the picture; the caller presents. The renderer has no logical size.
  void draw() const;
  std::size_t calls() const;

 private:
  struct Command;
  SDL_Texture* imageAtScale(const std::string& path, bool& opaque, int& w, int& h);
  SDL_Texture* turned(const std::string& path, int w, int h, int step, bool mirrored, bool flipY,
                      SDL_Rect& box);
  void add(const DrawQuad& q);

  SDL_Renderer* renderer_;
  float scale_;
  SDL_Point origin_;
  Uint32 windowFormat_;
  std::vector<Command> commands_;
  struct Scaled {
    sdl::TexturePtr texture;
    bool opaque = false;
    int w = 0, h = 0;
  };
  std::map<std::string, Scaled> scaled_;
  std::map<std::tuple<std::string, int, int, int, bool, bool>, std::pair<sdl::TexturePtr, SDL_Rect>>
      turned_;
  sdl::TexturePtr white_;
  std::unique_ptr<sdl::TextTextureCache> texts_;
};

}  // namespace ro::bench
