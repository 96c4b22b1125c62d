// robo-orchard-server run as a child process of the test, on a free port of 127.0.0.1, with
// the tests' fake verification worker unless told otherwise.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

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
  // kill -9, and nothing after it: what the server had not committed is lost.
  void kill();
  // SIGTERM and wait; the exit status.
  int terminate();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Every request and answer of the tests goes through this: one HTTP call on 127.0.0.1 with a
// short timeout. `status` 0 means no answer came (refused or broken connection).
struct HttpAnswer {
  int status = 0;
  std::string body;
};
HttpAnswer httpGet(int port, const std::string& path);
HttpAnswer httpPost(int port, const std::string& path, const std::string& body);

}  // namespace server::test
