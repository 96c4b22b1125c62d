// The bridge in the browser: the house banner as an element over the canvas at the bottom
// centre, and the local games service (leaderboards in localStorage, shown in an overlay over
// the canvas). Every request is also a console line in the words of the headless trace
// ("bridge showBanner", "bridge submitScore ID SCORE"), which the page's tests read.
#pragma once

#include <string>
#include <string_view>

#include "ro/services.h"

namespace ro::web {

class WebBridge final : public Bridge {
 public:
  void showBanner() override;
  void hideBanner() override;
  bool isSignedIn() override;
  void signIn() override;
  void submitScore(std::string_view leaderboardId, int score) override;
  void showLeaderboards() override;

  // The board showLeaderboards() shows until the first submission names one.
  void setLeaderboardId(std::string id) { shownId_ = std::move(id); }

 private:
  void trace(const std::string& words);
  std::string shownId_;
  bool signedIn_ = false;
  bool bannerShown_ = false;
};

}  // namespace ro::web
