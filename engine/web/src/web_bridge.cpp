#include "ro/web/web_bridge.h"

#include <nlohmann/json.hpp>

#include "js_calls.h"
#include "ro/stderr_line.h"

namespace ro::web {

namespace {

// The shared board's rows for the page, which shows each as text.
std::string rowsJson(const bridge::OnlineBoard& board) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : bridge::boardRows(board)) {
    if (!row) {
      rows.push_back(nullptr);
      continue;
    }
    rows.push_back(
        {{"rank", row->rank}, {"name", row->name}, {"total", row->total}, {"you", row->you}});
  }
  // Names are the server's: whatever bytes they hold reach the page as text.
  return rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<bridge::PlayerIdentity> loadOrCreateIdentity(WebShelf& shelf) {
  const std::string name(bridge::kPlayerFileName);
  if (const auto kept = shelf.read(name, 4096)) {
    if (auto identity = bridge::parsePlayerRecord(*kept)) return identity;
  }
  bridge::IdentityBytes random{};
  if (ro_web_random(random.data(), static_cast<int>(random.size())) == 0) return std::nullopt;
  bridge::PlayerIdentity identity = bridge::identityFrom(random);
  // A record the storage refuses is made anew at the next visit, as on the desktop.
  shelf.write(name, bridge::playerRecordText(identity));
  return identity;
}

}  // namespace

WebBridge::~WebBridge() = default;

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
  showBoard(true);
  if (online_) online_->refresh();
}

void WebBridge::showBoard(bool open) {
  const std::optional<bridge::OnlineBoard> board =
      online_ ? online_->board() : std::optional<bridge::OnlineBoard>();
  const std::string heading = bridge::boardHeading(shownId_, board, online_ != nullptr);
  const std::string rows = board ? rowsJson(*board) : std::string();
  ro_web_show_leaderboards(shownId_.c_str(), heading.c_str(), board ? rows.c_str() : nullptr,
                           open ? 1 : 0);
}

void WebBridge::goOnline(WebOnlineSettings settings, WebShelf& shelf) {
  if (settings.serverUrl.empty()) return;
  switch (bridge::classifyServerUrl(settings.serverUrl)) {
    case bridge::ServerAddress::kSecure:
    case bridge::ServerAddress::kPlainLoopback:
      break;
    case bridge::ServerAddress::kNotHttp:
      writeStderrLine(
          "leaderboard-url: not an http:// or https:// address; the leaderboard stays in this "
          "browser");
      return;
    case bridge::ServerAddress::kPlainElsewhere:
      // Whoever reads the network would have every player's secret; unlike a desktop player,
      // who sees the warning, a visitor of the page never would.
      writeStderrLine(
          "leaderboard-url: plain http:// would send the player's secret unencrypted; give an "
          "https:// address. The leaderboard stays in this browser");
      return;
  }
  if (ro_web_can_digest() == 0) {
    writeStderrLine(
        "the shared leaderboard needs a page served over https (no crypto.subtle); the "
        "leaderboard stays in this browser");
    return;
  }
  const auto identity = loadOrCreateIdentity(shelf);
  if (!identity) {
    writeStderrLine("the shared leaderboard is off: no random bytes for a player id");
    return;
  }
  bridge::ShownName shown = bridge::shownPlayerName(settings.playerName, *identity);
  if (shown.problem) writeStderrLine(*shown.problem);
  online_ = std::make_unique<WebOnlineLeaderboard>(
      shelf, WebOnlineOptions{.serverUrl = std::move(settings.serverUrl),
                              .leaderboardId = shownId_,
                              .playerName = std::move(shown.name),
                              .identity = *identity,
                              .boardChanged = [this] { showBoard(false); }});
}

void WebBridge::submitRun(std::string replay) {
  if (online_) online_->submitRun(std::move(replay));
}

}  // namespace ro::web
