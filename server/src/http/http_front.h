// The HTTP side of the server, on Boost.Beast and Asio: a few I/O threads serve any number of
// connections (each one waits without holding a thread), a fixed pool of request threads runs
// the service's calls, and HttpLimits bounds what any one client can make it hold. stop()
// drains: no new connection, idle ones closed at once, requests under way given a few seconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/leaderboard_service.h"
#include "http/http_limits.h"

namespace server {

class RequestLog;
class ServerMetrics;
struct FrontState;

struct HttpOptions {
  int threads = 32;   // requests worked on at once: each may wait on the database or a verifier
  int ioThreads = 2;  // threads moving bytes, for every connection together
  // Origins allowed to call from a browser ("https://example.org"); "*" allows any.
  std::vector<std::string> corsOrigins = {};
  // Behind a reverse proxy every request comes from the proxy: then the client's address is
  // the last one the proxy wrote in X-Forwarded-For, on connections from `proxies` alone (see
  // http/client_address.h; none: this machine's loopback). Off, the header is ignored.
  bool trustProxy = false;
  std::vector<std::string> proxies = {};
  HttpLimits limits;
  ServerMetrics* metrics = nullptr;  // counted and served at GET /metrics when given
  const RequestLog* log = nullptr;   // one line per request when given
};

class HttpFront {
 public:
  // Throws std::invalid_argument for a proxy that is not an address or network.
  HttpFront(LeaderboardService& service, HttpOptions options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds; false when the address is taken or invalid. Port 0 takes a free port.
  bool bind(const std::string& host, int port);
  int port() const { return port_; }
  // Serves until stop() has drained. False when a request thread was still at work when the
  // drain ran out (a database or verifier that does not answer): its caller must then end the
  // process without destroying what those threads use. Call after bind().
  bool serve();
  // From any thread, before or while serve() runs.
  void stop();

 private:
  struct Io;  // the I/O context, its acceptor and its threads
  // True once no connection is open and no request thread is at work, false at `deadline`.
  bool waitUntilQuiet(std::chrono::steady_clock::time_point deadline) const;

  HttpOptions options_;
  std::unique_ptr<FrontState> state_;
  std::unique_ptr<Io> io_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopRequested_;
  bool stopped_ = false;
};

// Every connection is a file: takes all the files the system lets this process have (its hard
// limit), not the shell's soft limit of 1024. bind() does it for the server.
void raiseFileLimit();

}  // namespace server
