// The HTTP side of the server, on cpp-httplib: the /v1/ routes, the size limit, CORS for the
// web build's origin, the client's address, and JSON for every error, its own and the library's.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "api/leaderboard_service.h"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
  // The longest replay the game writes (1 MiB) with its JSON escapes, and the other fields.
  std::size_t maxBodyBytes = 1536 * 1024;
  int threads = 32;  // connections served at once; a kept-alive connection holds one
  // Origins allowed to call from a browser ("https://example.org"); "*" allows any.
  std::vector<std::string> corsOrigins;
  // Behind a reverse proxy every request comes from the proxy: then the client's address is
  // the last one the proxy added to X-Forwarded-For. Off, the header is ignored (a client could
  // write anything there).
  bool trustProxy = false;
};

class HttpFront {
 public:
  HttpFront(LeaderboardService& service, HttpOptions options);
  ~HttpFront();

  // Binds; false (with errno's reason on stderr) when the address is taken or invalid. Port 0
  // takes a free port.
  bool bind(const std::string& host, int port);
  int port() const { return port_; }
  // Serves until stop(); call after bind().
  void serve();
  // From any thread, before or while serve() runs: serve() then returns soon.
  void stop();

 private:
  void addRoutes();

  LeaderboardService& service_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  // The library's stop() does nothing before its loop runs: these close that gap.
  std::atomic<bool> serving_ = false;
  std::atomic<bool> stopped_ = false;
};

}  // namespace server
