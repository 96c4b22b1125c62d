// The game's own client (curl, the outbox, the sending thread) against a real server process on
// 127.0.0.1: a run played while the server is down reaches the board once it is up again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_run.h"
#include "ro/bridge/desktop_bridge.h"
#include "ro/bridge/player_identity.h"
#include "scratch_postgres.h"
#include "server_process.h"
#include "temp_files.h"

namespace server::test {
namespace {

using namespace std::chrono_literals;

TEST(GameClient, ARunPlayedWhileTheServerIsDownIsOnTheBoardOnceItIsUp) {
  ro::test::TempDir data, board;
  const std::string db = "sqlite:" + (board / "board.db").string();
  const int port = freePort();
  const std::vector<std::string> listen = {"--listen", "127.0.0.1:" + std::to_string(port)};
  std::vector<std::string> messages;

  auto bridge = std::make_unique<ro::bridge::DesktopBridge>(ro::bridge::DesktopBridgeOptions{
      .dataDir = data.path(), .leaderboardId = "orchard-total-score"});
  bridge->goOnline({.serverUrl = "http://127.0.0.1:" + std::to_string(port),
                    .playerName = "Robo",
                    .transport = nullptr,  // curl, as in the game
                    .ops = nullptr,
                    .sink = [&](std::string_view line) { messages.emplace_back(line); }});
  bridge->submitRun(fakeReplay({.level = 4, .score = 3}));
  std::this_thread::sleep_for(300ms);  // tried, and nobody answered
  bridge.reset();                      // the game is closed with the run still unsent

  ServerProcess server(db, listen);
  bridge = std::make_unique<ro::bridge::DesktopBridge>(ro::bridge::DesktopBridgeOptions{
      .dataDir = data.path(), .leaderboardId = "orchard-total-score"});
  bridge->goOnline({.serverUrl = "http://127.0.0.1:" + std::to_string(port) + "/",
                    .playerName = "Robo",
                    .transport = nullptr,
                    .ops = nullptr,
                    .sink = [&](std::string_view line) { messages.emplace_back(line); }});
  const auto id = ro::bridge::PlayerFile(data.path()).identity()->id;
  // The server makes the player as soon as the secret holds, before the run is verified; the
  // run has arrived once it is among the player's bests. A loaded machine may take its time.
  nlohmann::json player;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    const HttpAnswer answer = httpGet(server.port(), "/v1/players/" + id);
    if (answer.status == 200) {
      player = nlohmann::json::parse(answer.body);
      if (!player["bests"].empty()) break;
    }
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(player.is_object()) << "the run never reached the server";
  ASSERT_FALSE(player["bests"].empty()) << "the run was never credited: " << player.dump();
  EXPECT_EQ(player["name"], "Robo");
  EXPECT_EQ(player["total"], 3);

  // The overlay's board comes from the same server.
  bridge->showLeaderboards();
  for (int i = 0; i < 200 && !bridge->onlineBoard(); ++i) std::this_thread::sleep_for(20ms);
  const auto shown = bridge->onlineBoard();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->top.size(), 1u);
  EXPECT_TRUE(shown->top[0].you);
  EXPECT_EQ(shown->around.size(), 1u);
  EXPECT_EQ(messages, std::vector<std::string>{});
}

}  // namespace
}  // namespace server::test
