#include "ro/web/web_bridge.h"

#include "js_calls.h"

namespace ro::web {

void WebBridge::trace(const std::string& words) { ro_web_bridge_trace(words.c_str()); }

void WebBridge::showBanner() {
  trace("bridge showBanner");
  if (!bannerShown_) ro_web_banner(1);
  bannerShown_ = true;
}

void WebBridge::hideBanner() {
  trace("bridge hideBanner");
  if (bannerShown_) ro_web_banner(0);
  bannerShown_ = false;
}

bool WebBridge::isSignedIn() {
  trace("bridge isSignedIn");
  return signedIn_;
}

// The local profile needs no account: a sign-in succeeds on the spot and lasts for the page.
void WebBridge::signIn() {
  trace("bridge signIn");
  signedIn_ = true;
}

void WebBridge::submitScore(std::string_view leaderboardId, int score) {
  trace("bridge submitScore " + std::string(leaderboardId) + " " + std::to_string(score));
  shownId_ = std::string(leaderboardId);
  ro_web_submit_score(shownId_.c_str(), score);
}

void WebBridge::showLeaderboards() {
  trace("bridge showLeaderboards");
  ro_web_show_leaderboards(shownId_.c_str());
}

}  // namespace ro::web
