#include "ro/bridge/desktop_bridge.h"

namespace ro::bridge {

DesktopBridge::DesktopBridge(DesktopBridgeOptions options)
    : leaderboard_(options.dataDir, std::move(options.leaderboard)),
      shownId_(std::move(options.leaderboardId)) {}

void DesktopBridge::submitScore(std::string_view leaderboardId, int score) {
  leaderboard_.submit(leaderboardId, score);
  shownId_ = leaderboardId;
}

bool DesktopBridge::interceptEvent(const SDL_Event& event) {
  const OverlayInputResult result = input_.filter(event, leaderboardOpen_);
  if (result == OverlayInputResult::kConsumeAndClose) leaderboardOpen_ = false;
  return result != OverlayInputResult::kPass;
}

}  // namespace ro::bridge
