// The bridge in the browser: the house banner as an element over the canvas at the bottom
// centre, and the games service: leaderboards in localStorage, shown in an overlay over the
// canvas, and the shared leaderboard when the site's settings name a server (web_online.h).
// Every request is also a console line in the words of the headless trace ("bridge
// showBanner", "bridge submitScore ID SCORE"), which the page's tests read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ro/services.h"
#include "ro/web/web_online.h"
#include "ro/web/web_shelf.h"

namespace ro::web {

struct WebOnlineSettings {
  std::string serverUrl;   // the site's `leaderboard-url`; empty: stay local
  std::string playerName;  // the site's `player-name`; empty or unshowable: made from the id
};

class WebBridge final : public Bridge {
 public:
  ~WebBridge() override;

  void showBanner() override;
  void hideBanner() override;
  bool isSignedIn() override;
  void signIn() override;
  void submitScore(std::string_view leaderboardId, int score) override;
  // Opens the overlay; online, it asks for the shared board, which the overlay shows once it
  // came.
  void showLeaderboards() override;

  // The board showLeaderboards() shows until the first submission names one.
  void setLeaderboardId(std::string id) { shownId_ = std::move(id); }

  // From then on a level's new best runs go to the shared leaderboard too. Nothing but a console
  // line when the address is not https (or http to this very machine), or the page has no
  // random source or digest (an insecure page). The player's record is "player.txt" on the shelf.
  void goOnline(WebOnlineSettings settings, WebShelf& shelf);
  // A level's run as its replay, when it became the level's best: sent when online.
  void submitRun(std::string replay);
  bool online() const { return online_ != nullptr; }

 private:
  void trace(const std::string& words);
  void showBoard(bool open);
  std::string shownId_;
  std::unique_ptr<WebOnlineLeaderboard> online_;
  bool signedIn_ = false;
  bool bannerShown_ = false;
};

}  // namespace ro::web
