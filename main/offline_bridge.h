// The bridge of a desktop build without a banner or games service yet: every request is
// accepted and goes nowhere, and the player is never signed in.
#pragma once

#include "ro/services.h"

namespace ro::app {

class OfflineBridge final : public Bridge {
 public:
  void showBanner() override {}
  void hideBanner() override {}
  bool isSignedIn() override { return false; }
  void signIn() override {}
  void submitScore(std::string_view, int) override {}
  void showLeaderboards() override {}
};

}  // namespace ro::app
