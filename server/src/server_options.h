// The command line of robo-orchard-server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/database_url.h"
#include "limits/rate_limiter.h"

namespace server {

struct ServerOptions {
  DatabaseUrl database{Dialect::kSqlite, "robo-orchard.db"};
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string leaderboardId = "orchard-total-score";
  std::vector<std::string> corsOrigins;
  bool trustProxy = false;
  std::vector<std::string> proxies;  // whose X-Forwarded-For is believed; none: loopback
  int workers = 0;                   // verification processes; 0: one per processor
  int threads = 32;
  int connectionsPerAddress = 64;
  std::string requestLog = "-";  // a file the request lines are appended to; "-": stderr
  int connections = 8;
  RateLimit runsPerAddress{5, 30};
  RateLimit runsPerPlayer{2, 20};
  RateLimit readsPerAddress{20, 60};
  std::filesystem::path assets;  // the game's assets, which the replays need
  std::string verifier;          // another worker program than this one (for tests)
  bool verifyWorker = false;     // be one of the workers: replays on stdin, verdicts on stdout
  // `backup FILE`: copy the live database there and end, instead of serving.
  std::optional<std::filesystem::path> backupTo;
};

// The options, or the exit status to leave with at once (0 after --help, 2 after a bad option,
// told on stderr).
std::variant<ServerOptions, int> parseServerOptions(int argc, char** argv);

}  // namespace server
