/*
 * Joins the score board kept on this computer, an optional shared one and the overlay's input. A
 * submitted score always goes to the local board, while replays go to the online one alone.
 * goOnline decides whether online_ exists; until it does, the calls meant for it do nothing and
 * onlineBoard() returns nullopt. showLeaderboards raises the flag leaderboardOpen_ and
 * interceptEvent lowers it.
 */
#include "ro/bridge/desktop_bridge.h"

#include "ro/stderr_line.h"

namespace ro::bridge {

DesktopBridge::DesktopBridge(DesktopBridgeOptions options)
    : dataDir_(options.dataDir),
      leaderboard_(options.dataDir, std::move(options.leaderboard)),
      shownId_(std::move(options.leaderboardId)) {}

DesktopBridge::~DesktopBridge() = default;

void DesktopBridge::goOnline(OnlineSettings settings) {
  if (settings.serverUrl.empty()) return;
  FileOps& ops = settings.ops ? *settings.ops : posixFileOps();
  MessageSink sink = settings.sink;
  if (!sink) sink = [](std::string_view line) { writeStderrLine(line); };
  const ServerAddress address = classifyServerUrl(settings.serverUrl);
  if (address == ServerAddress::kNotHttp) {
    sink(
        "leaderboard-url: not an http:// or https:// address; the leaderboard stays on this "
        "computer");
    return;
  }
  // Said, and still used: a server on the player's own network may have no certificate.
  if (address == ServerAddress::kPlainElsewhere) {
    sink(
        "leaderboard-url: plain http:// sends the player's secret unencrypted; an https:// "
        "address keeps it private");
  }
  // A transport given in the settings wins. Without one or the curl one, online_ stays null, so
  // scores still reach the local board.
  if (!settings.transport) settings.transport = makeCurlTransport();
  if (!settings.transport) {
    sink(
        "the shared leaderboard needs libcurl (libcurl.so.4); the leaderboard stays on this "
        "computer");
    return;
  }
  online_ = std::make_unique<OnlineLeaderboard>(
      OnlineLeaderboardOptions{.serverUrl = std::move(settings.serverUrl),
                               .leaderboardId = shownId_,
                               .playerName = std::move(settings.playerName),
                               .dataDir = dataDir_,
                               .ops = &ops,
                               .transport = std::move(settings.transport),
                               .sink = std::move(sink)});
}

void DesktopBridge::finishSaving() {
  leaderboard_.finishSaving();
  if (online_) online_->finishSaving();
}

void DesktopBridge::saveAgain() {
  leaderboard_.saveAgain();
  if (online_) online_->saveAgain();
}

void DesktopBridge::showLeaderboards() {
  leaderboardOpen_ = true;
  if (online_) online_->refresh();
}

void DesktopBridge::submitRun(std::string replay) {
  if (online_) online_->submitRun(std::move(replay));
}

std::optional<OnlineBoard> DesktopBridge::onlineBoard() const {
  if (!online_) return std::nullopt;
  return online_->board();
}

// shownId_ follows the latest submission even when the score did not enter the board.
void DesktopBridge::submitScore(std::string_view leaderboardId, int score) {
  leaderboard_.submit(leaderboardId, score);
  shownId_ = leaderboardId;
}

// Events go through the filter even while the overlay is closed, because the release of a press it
// took must be kept from the game too. The closing press itself is consumed as well.
bool DesktopBridge::interceptEvent(const SDL_Event& event) {
  const OverlayInputResult result = input_.filter(event, leaderboardOpen_);
  if (result == OverlayInputResult::kConsumeAndClose) leaderboardOpen_ = false;
  return result != OverlayInputResult::kPass;
}

}  // namespace ro::bridge
