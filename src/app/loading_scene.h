// The loading screen: a looping title animation for six seconds while the sound effects are
// warmed up, then the main menu.
#pragma once

#include <array>
#include <string_view>

#include "ro/engine.h"
#include "ro/scene.h"

namespace game {

class LoadingScene : public ro::Layer {
 public:
  explicit LoadingScene(ro::Engine& engine) : ro::Layer(engine) {}

  // A scene named "LoadingScene" holding one set-up loading layer.
  static ro::ScenePtr createScene(ro::Engine& engine);

  static constexpr double kWarmUpDelay = 0.1;
  static constexpr double kShowSeconds = 6.0;
  static constexpr double kFadeSeconds = 1.0;
  static constexpr double kTitleFrameSeconds = 0.3;
  // The title's frames, the screen's only pictures; the first is the game's first picture.
  static constexpr std::array<std::string_view, 4> kTitleFrames = {
      "loading/a_0.png", "loading/a_1.png", "loading/a_2.png", "loading/a_3.png"};
  static constexpr std::string_view kTitleImage = kTitleFrames[0];

 private:
  bool init();
  void loadTitle();
  void loadSound(float dt);
  void ChangeScene(float dt);
};

}  // namespace game
