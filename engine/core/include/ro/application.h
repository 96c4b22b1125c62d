// What the platform calls on the game: start-up and the background/foreground notifications.
#pragma once

namespace ro {

class Application {
 public:
  virtual ~Application() = default;
  // Before the display surface exists.
  virtual void initContextAttributes() {}
  // Builds the first scene; false stops the platform.
  virtual bool launchFinished() = 0;
  virtual void enteredBackground() = 0;
  virtual void willEnterForeground() = 0;
};

}  // namespace ro
