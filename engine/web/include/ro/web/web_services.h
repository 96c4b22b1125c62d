// The browser's services: sound through Web Audio, the platform log on the console, the view
// that is the page's canvas. Each call goes to js/ro_web.js.
#pragma once

#include <string_view>

#include "ro/services.h"

namespace ro::web {

// Effects decoded once by the page's loader; played with the engine's gain, pitch and pan. The
// page resumes the audio context at the first touch, click or key, since browsers refuse sound
// before a gesture; until then plays are silent, as on a machine without a device.
class WebSound final : public SoundPlayer {
 public:
  void preload(std::string_view path) override;
  void play(std::string_view path, bool loop, float pitch, float pan, float gain) override;
  void setVolume(float volume) override;
  void stopAllMusic() override;
};

class ConsoleLog final : public Log {
 public:
  void write(std::string_view line) override;
};

class PageDisplay final : public Display {
 public:
  bool hasView() override { return true; }  // the page's canvas is there before the game
  void createView(std::string_view) override {}
};

}  // namespace ro::web
