// The game as the platform sees it: launch, background and foreground.
#pragma once

#include <optional>

#include "app/context_attributes.h"
#include "ro/application.h"
#include "ro/engine.h"

namespace game {

class RoboOrchardApp : public ro::Application {
 public:
  // startLevel 0 opens the loading screen; 1 … 10 opens that level right after start-up
  // instead (for testers).
  explicit RoboOrchardApp(ro::Engine& engine, int startLevel = 0);

  void initContextAttributes() override;
  bool launchFinished() override;
  void enteredBackground() override;
  void willEnterForeground() override;

  // What initContextAttributes asked for; nothing before the platform has called it.
  const std::optional<ContextAttributes>& requestedContext() const { return context_; }

  static constexpr const char* kViewName = "My Game";

 private:
  ro::Engine& engine_;
  int startLevel_;
  std::optional<ContextAttributes> context_;
};

}  // namespace game
