// robo-orchard-server run as a child process of the test, on a free port of 127.0.0.1, with
// the tests' fake verification worker unless told otherwise.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "http_client.h"
#include "temp_files.h"

namespace server::test {

class ServerProcess {
 public:
  // Starts the server with `--db DB --workers 2`, `--listen 127.0.0.1:0` unless the extra
  // arguments give another, and the extra arguments,
  // and waits (up to 30 s) for its "listening on" line; throws when it does not come.
  // `realVerifier` leaves the server its own workers, which replay runs with the game.
  ServerProcess(const std::string& db, std::vector<std::string> extra = {},
                bool realVerifier = false);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // The file its request log goes to (unless the extra arguments gave --request-log).
  std::filesystem::path requestLog() const { return dir_ / "requests.log"; }
  // kill -9, and nothing after it: what the server had not committed is lost.
  void kill();
  // SIGTERM and wait; the exit status.
  int terminate();

 private:
  ro::test::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace server::test
