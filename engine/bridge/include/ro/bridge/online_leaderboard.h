// The shared leaderboard seen from the game: a thread of its own puts each run into the outbox
// as it comes, another sends what the outbox holds, with a growing pause while the server
// cannot be reached, and fetches the board (the top and this player's neighbourhood) when asked
// for. Nothing here ever makes the game's thread wait for the network or the disk, and a run is
// kept in the outbox whatever the network is doing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ro/bridge/leaderboard_transport.h"
#include "ro/bridge/online_board.h"
#include "ro/bridge/player_identity.h"
#include "ro/bridge/run_outbox.h"
#include "ro/file_ops.h"
#include "ro/file_store.h"

namespace ro::bridge {

struct OnlineLeaderboardOptions {
  std::string serverUrl;  // "https://scores.example.org", without the /v1/
  std::string leaderboardId;
  std::string playerName;
  PlayerIdentity identity;
  std::filesystem::path dataDir;
  FileOps* ops = nullptr;                           // null: the real file system
  std::unique_ptr<LeaderboardTransport> transport;  // null: curl
  MessageSink sink = {};                            // empty: writeStderrLine
  std::chrono::milliseconds firstRetry{1000};
  std::chrono::milliseconds longestRetry{5 * 60 * 1000};
};

class OnlineLeaderboard {
 public:
  explicit OnlineLeaderboard(OnlineLeaderboardOptions options);
  ~OnlineLeaderboard();  // waits for the exchange in flight, at most its timeout
  OnlineLeaderboard(const OnlineLeaderboard&) = delete;
  OnlineLeaderboard& operator=(const OnlineLeaderboard&) = delete;

  // Returns at once; the run is kept in the outbox and sent when the server can be reached.
  void submitRun(std::string replay);
  // Returns at once; board() has the answer once it came.
  void refresh();
  // The board as last fetched; nothing before the first answer, or when the last try failed
  // (then the game shows its local list).
  std::optional<OnlineBoard> board() const;

  // For tests: true once the outbox is empty and nothing is asked.
  bool waitUntilIdle(std::chrono::milliseconds limit);
  // Blocks until every run handed over is in the outbox, before the process must end.
  void finishSaving();
  std::size_t waiting() const;

 private:
  void keep();  // the outbox's writer
  void run();   // the sender
  // True when the outbox was emptied; false when the server could not take an entry now.
  bool sendPending();
  void fetchBoard();
  std::string url(const std::string& path) const;

  OnlineLeaderboardOptions options_;
  RunOutbox outbox_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the sender's
  std::condition_variable kept_;  // the writer's, and finishSaving's
  std::condition_variable idle_;
  std::deque<std::string> incoming_;
  std::size_t keeping_ = 0;  // runs the writer has taken and not yet kept
  bool sendNow_ = false;
  bool refreshAsked_ = false;
  bool stopping_ = false;
  bool busy_ = false;
  std::size_t waiting_ = 0;  // entries in the outbox
  std::optional<OnlineBoard> board_;
  std::chrono::milliseconds retry_{0};
  std::thread keeper_;
  std::thread sender_;  // last: the threads use everything above
};

}  // namespace ro::bridge
