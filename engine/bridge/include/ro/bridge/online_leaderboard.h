// The shared leaderboard seen from the game: each run goes into the outbox as it comes (on a
// writer of its own), a thread sends what the outbox holds, with a growing pause while the
// server cannot be reached, and fetches the board (the top and this player's neighbourhood)
// when asked for. Nothing here ever makes the game's thread wait for the network or the disk,
// a run is kept in the outbox whatever the network is doing, and a run goes out only under an
// id that is on the disk (ro/bridge/player_identity.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
  std::string playerName;  // the `player-name` setting; empty or unshowable: made from the id
  std::filesystem::path dataDir;                    // holds "player.txt" and "outbox/"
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
  // The outbox's and the player file's last saves, before the process must end; one line for
  // what could still not be kept.
  void finishSaving();
  // The data folder was removed and made again: the player file and the runs of this session
  // are saved anew.
  void saveAgain();
  std::size_t waiting() const;
  // The name the board shows for this player.
  const std::string& playerName() const { return options_.playerName; }

 private:
  void run();  // the sender
  bool canSend() const { return player_.onDisk(); }
  // True when the outbox was emptied; false when the server could not take an entry now.
  bool sendPending();
  void fetchBoard();
  std::string url(const std::string& path) const;
  void wakeSender();

  OnlineLeaderboardOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the sender's
  std::condition_variable idle_;
  bool sendNow_ = false;
  bool refreshAsked_ = false;
  bool stopping_ = false;
  bool busy_ = false;
  std::size_t waiting_ = 0;  // entries on the disk in the outbox
  std::optional<OnlineBoard> board_;
  std::chrono::milliseconds retry_{0};
  PlayerFile player_;  // before the outbox and the sender, which ask it
  RunOutbox outbox_;
  std::thread sender_;  // last: the thread uses everything above
};

}  // namespace ro::bridge
