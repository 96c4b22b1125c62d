/*
 * Sets up the view and display on launch, then runs the first scene; later it pauses and mutes the
 * game in the background and undoes both on return.
 */
#include "app/robo_orchard_app.h"

#include "app/screens.h"
#include "levels/level_factory.h"

namespace game {

RoboOrchardApp::RoboOrchardApp(ro::Engine& engine, int startLevel)
    : engine_(engine), startLevel_(startLevel) {}

void RoboOrchardApp::initContextAttributes() { context_ = ContextAttributes{}; }

bool RoboOrchardApp::launchFinished() {
  // A view the platform already made is kept.
  if (!engine_.display().hasView()) engine_.display().createView(kViewName);

  ro::DisplaySettings& display = engine_.displaySettings();
  display.designSize = {800, 480};
  display.fit = ro::FitPolicy::ShowAll;
  display.statsOverlay = false;
  display.frameInterval = 1.0 / 60.0;

  // A tester's --level skips the loading screen and the menus; anything else starts as a
  // player would.
  ro::ScenePtr first = createLevelScene(engine_, startLevel_);
  // Start level 0 names no level, so createLevelScene returns null and the loading screen is used.
  if (!first) first = createLoadingScene(engine_);
  engine_.stage().runWithScene(std::move(first));
  return true;
}

void RoboOrchardApp::enteredBackground() {
  engine_.stage().pause();
  engine_.sound().setVolume(0.0f);
}

void RoboOrchardApp::willEnterForeground() {
  engine_.stage().resume();
  engine_.sound().setVolume(1.0f);
}

}  // namespace game
