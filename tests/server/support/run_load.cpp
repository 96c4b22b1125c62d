/*
 * Sends runs to servers from several threads and then checks the database against the answers. A
 * run is told entirely by its player and salt, so a Submitter remembers salts alone, and the check
 * builds the same replay again to find it by its SHA-256. The submitters belong to their threads
 * while underLoad runs; their results are to be read once it has joined them.
 */
#include "run_load.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "auth/sha256.h"
#include "db/leaderboard_store.h"
#include "fake_run.h"
#include "server_process.h"

namespace server::test {

using namespace std::chrono_literals;

const std::vector<std::string> kNoLimits = {"--runs-per-address",  "100000/100000",
                                            "--runs-per-player",   "100000/100000",
                                            "--reads-per-address", "100000/100000"};

// Player 2's salt 5 gives level 6, score 5 and replay salt 200005; the replay salts of different
// players stay apart while a run's salt is below 100000. The secret depends on the player alone,
// so all of a player's runs carry the same one.
std::string runBody(int player, int salt) {
  return nlohmann::json{
      {"player", playerId(player)},
      {"secret", std::string(64, 'a' + player % 6)},
      {"name", "P" + std::to_string(player)},
      {"replay",
       fakeReplay({.level = 1 + salt % 10, .score = salt % 7, .salt = player * 100000 + salt})}}
      .dump();
}

void Submitter::operator()() {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // `stop` is looked at between runs: one already begun is retried until it is answered or the 60
  // s are over.
  for (int salt = 0; !*stop && std::chrono::steady_clock::now() < deadline; ++salt) {
    ++sent;
    for (int attempt = 0; std::chrono::steady_clock::now() < deadline; ++attempt) {
      // With two ports, attempts 0, 1 and 2 go to the first, the second and the first again;
      // `ports` must not be empty.
      const int port = ports[static_cast<std::size_t>(attempt) % ports.size()];
      const HttpAnswer answer = httpPost(port, "/v1/runs", runBody(player, salt));
      if (answer.status == 200 && nlohmann::json::parse(answer.body)["result"] == "accepted") {
        accepted.insert(salt);
        break;
      }
      if (answer.status >= 400 && answer.status < 500 && answer.status != 429) {
        refusals.push_back(answer.body);
        break;
      }
      // No answer, or 503 while the database is away: the game's outbox would retry too.
      ++retries;
      std::this_thread::sleep_for(20ms);
    }
  }
}

void expectEveryAcceptedRunOnce(const DatabaseUrl& url, const std::vector<Submitter>& submitters) {
  LeaderboardStore store(url);
  for (const Submitter& s : submitters) {
    EXPECT_EQ(s.refusals, std::vector<std::string>{}) << "player " << s.player;
    for (int salt : s.accepted) {
      const std::string replay = nlohmann::json::parse(runBody(s.player, salt))["replay"];
      const auto recorded = store.findRun(sha256Hex(replay));
      ASSERT_TRUE(recorded) << "player " << s.player << " run " << salt << " accepted, then lost";
      EXPECT_EQ(recorded->playerId, playerId(s.player));
    }
    const auto standing = store.standing(playerId(s.player));
    // A player without an accepted run need not have a standing.
    if (s.accepted.empty()) continue;
    ASSERT_TRUE(standing);
    std::int64_t sum = 0;
    for (const LevelBest& best : standing->bests) sum += best.score;
    EXPECT_EQ(standing->total, sum);
  }
  // The board's counts agree with its rows: no player counted twice or left out.
  EXPECT_EQ(store.playersOnBoard(), static_cast<std::int64_t>(store.top(0, 100).size()));
}

void underLoad(std::vector<Submitter>& submitters, std::atomic<bool>& stop,
               const std::function<void()>& meanwhile) {
  std::vector<std::thread> threads;
  // std::thread copies its callable, so without std::ref the salts would land in a copy and be
  // lost.
  for (Submitter& s : submitters) threads.emplace_back(std::ref(s));
  std::this_thread::sleep_for(300ms);
  meanwhile();
  std::this_thread::sleep_for(700ms);
  stop = true;
  for (auto& t : threads) t.join();
}

std::vector<Submitter> submitters(int count, const std::vector<int>& ports,
                                  std::atomic<bool>& stop) {
  std::vector<Submitter> list;
  for (int player = 1; player <= count; ++player) {
    list.push_back({.ports = ports, .player = player, .stop = &stop});
  }
  return list;
}

std::size_t acceptedCount(const std::vector<Submitter>& list) {
  std::size_t n = 0;
  for (const Submitter& s : list) n += s.accepted.size();
  return n;
}

}  // namespace server::test
