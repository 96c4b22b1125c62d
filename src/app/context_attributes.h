// The rendering context the game asks for before the display surface exists. Desktop
// backends get a suitable context anyway; phone backends pass these on.
#pragma once

namespace game {

struct ContextAttributes {
  int redBits = 8;
  int greenBits = 8;
  int blueBits = 8;
  int alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 8;
  bool operator==(const ContextAttributes&) const = default;
};

}  // namespace game
