// Sound effects as every screen plays them: once, not looped, pitch 1, pan 0, gain 1.
#pragma once

#include <string_view>

#include "ro/services.h"

namespace game {

inline void playEffect(ro::SoundPlayer& sound, std::string_view path) {
  sound.play(path, /*loop=*/false, /*pitch=*/1.0f, /*pan=*/0.0f, /*gain=*/1.0f);
}

}  // namespace game
