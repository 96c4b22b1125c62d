// The bridge of the desktop build: a house banner in place of the advertisement, and a games
// service with a local profile and local leaderboards. It only keeps state; BridgeOverlay
// draws it, and interceptEvent() gives it the input the leaderboard overlay needs. A phone
// build puts its own ro::Bridge in its place. The window mode wires it so:
//
//   bridge::DesktopBridge bridge({.dataDir = dataDir});          // before the Engine
//   bridge.setLeaderboardId(game::settings::leaderboardId(engine));  // after the settings
//   bridge.goOnline({.serverUrl = …, .playerName = …});      // when a server is configured
//   bridge::BridgeOverlay overlay(bridge, window.renderer(), assets, fonts);  // window open
//   loop.overlay = [&](SDL_Renderer*) { overlay.draw(); };
//   loop.interceptEvent = [&](const SDL_Event& e) { return bridge.interceptEvent(e); };
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ro/bridge/leaderboard.h"
#include "ro/bridge/online_leaderboard.h"
#include "ro/bridge/overlay_input.h"
#include "ro/services.h"

namespace ro::bridge {

struct DesktopBridgeOptions {
  // The folder of the progress file; the leaderboard file goes beside it.
  std::filesystem::path dataDir = {};
  // The board showLeaderboards() shows until the first submission names one.
  std::string leaderboardId = {};
  LeaderboardOptions leaderboard = {};
};

struct OnlineSettings {
  std::string serverUrl;   // the `leaderboard-url` setting; empty: stay local
  std::string playerName;  // the `player-name` setting; empty or unshowable: made from the id
  std::unique_ptr<LeaderboardTransport> transport = nullptr;  // null: curl
  FileOps* ops = nullptr;
  MessageSink sink = {};
};

// Every request returns at once. The local profile needs no account: a sign-in succeeds on the
// spot and lasts for the process; scores are kept and shown whether signed in or not.
class DesktopBridge final : public Bridge {
 public:
  explicit DesktopBridge(DesktopBridgeOptions options);
  ~DesktopBridge() override;

  // Cheap: the game may call them every frame.
  void showBanner() override { bannerShown_ = true; }
  void hideBanner() override { bannerShown_ = false; }

  bool isSignedIn() override { return signedIn_; }
  void signIn() override { signedIn_ = true; }
  // Keeps the score (saved at once when it enters the board) and makes `leaderboardId` the
  // board that showLeaderboards() shows.
  void submitScore(std::string_view leaderboardId, int score) override;
  // Opens the overlay; the game keeps running under it but gets no input until it closes.
  // Online, it asks for the shared board, which the overlay shows once it came.
  void showLeaderboards() override;

  // From then on runs go to the shared leaderboard too (kept in the outbox, and sent once the
  // player's id is on the disk). Nothing when the URL is empty or not http (said on the sink).
  void goOnline(OnlineSettings settings);
  // A level's run as its replay, when it became the level's best: sent when online.
  void submitRun(std::string replay);
  bool online() const { return online_ != nullptr; }
  // The shared board as last fetched; nothing offline or before it came.
  std::optional<OnlineBoard> onlineBoard() const;

  // For the window's event hook, before the game sees the event: true when the overlay took it.
  bool interceptEvent(const SDL_Event& event);

  void setLeaderboardId(std::string id) { shownId_ = std::move(id); }
  const std::string& shownLeaderboardId() const { return shownId_; }
  bool bannerShown() const { return bannerShown_; }
  bool leaderboardOpen() const { return leaderboardOpen_; }
  void closeLeaderboard() { leaderboardOpen_ = false; }
  const Leaderboard& leaderboard() const { return leaderboard_; }
  // The leaderboard's last save and the outbox's, before the process must end
  // (Leaderboard::finishSaving, OnlineLeaderboard::finishSaving).
  void finishSaving();
  // The data folder was removed and made again: the bridge's files are saved anew.
  void saveAgain();

 private:
  std::filesystem::path dataDir_;
  Leaderboard leaderboard_;
  std::unique_ptr<OnlineLeaderboard> online_;
  std::string shownId_;
  OverlayInput input_;
  bool bannerShown_ = false;
  bool signedIn_ = false;
  bool leaderboardOpen_ = false;
};

}  // namespace ro::bridge
