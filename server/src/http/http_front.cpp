#include "http/http_front.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>

namespace server {

namespace {

void send(httplib::Response& res, const ApiResponse& answer) {
  res.status = answer.status;
  if (answer.retryAfterSeconds > 0) {
    res.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
  }
  res.set_content(answer.body.dump(), "application/json");
}

std::string libraryRefusal(int status) {
  switch (status) {
    case 404:
      return "no such resource";
    case 405:
      return "that method is not served here";
    case 413:
      return "the request is too large";
    case 414:
      return "the address is too long";
    default:
      return status >= 500 ? "the server could not do it" : "the request is malformed";
  }
}

std::multimap<std::string, std::string> queryOf(const httplib::Request& req) {
  return {req.params.begin(), req.params.end()};
}

}  // namespace

HttpFront::HttpFront(LeaderboardService& service, HttpOptions options)
    : service_(service), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
  const int threads = std::max(1, options_.threads);
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_payload_max_length(options_.maxBodyBytes);
  http_->set_read_timeout(10, 0);
  http_->set_write_timeout(10, 0);
  // An idle connection kept for the client's next request holds a worker, and holds stop() back
  // until it times out (the library only looks at its stop between requests): 5 s, as most
  // HTTP servers keep them, so SIGTERM ends the server within that. A proxy's pool should
  // close its idle connections sooner (see the README's nginx set-up).
  http_->set_keep_alive_timeout(5);
  http_->set_keep_alive_max_count(1000);
  // An answer is one small write after the request: without this, Nagle's algorithm holds it
  // for the client's delayed acknowledgement, 40 ms a request.
  http_->set_tcp_nodelay(true);
  addRoutes();
}

HttpFront::~HttpFront() = default;

void HttpFront::addRoutes() {
  // Every answer says which origin may read it; a preflight is answered before routing.
  const bool any = std::ranges::find(options_.corsOrigins, "*") != options_.corsOrigins.end();
  http_->set_pre_routing_handler([this, any](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    const auto& allowed = options_.corsOrigins;
    if (!origin.empty() &&
        (any || std::find(allowed.begin(), allowed.end(), origin) != allowed.end())) {
      res.set_header("Access-Control-Allow-Origin", any ? "*" : origin);
      res.set_header("Vary", "Origin");
    }
    if (req.method == "OPTIONS") {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Content-Type");
      res.set_header("Access-Control-Max-Age", "600");
      res.status = 204;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  auto address = [this](const httplib::Request& req) {
    if (options_.trustProxy) {
      const std::string forwarded = req.get_header_value("X-Forwarded-For");
      if (!forwarded.empty()) {
        const auto comma = forwarded.rfind(',');
        std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
        last.erase(0, last.find_first_not_of(' '));
        if (!last.empty()) return last;
      }
    }
    return req.remote_addr;
  };

  http_->Post("/v1/runs", [this, address](const httplib::Request& req, httplib::Response& res) {
    send(res, service_.submitRun(req.body, address(req)));
  });
  http_->Get(R"(/v1/leaderboards/([^/]+))", [this, address](const httplib::Request& req,
                                                            httplib::Response& res) {
    send(res, service_.readLeaderboard(req.matches[1].str(), queryOf(req), address(req)));
  });
  http_->Get(R"(/v1/players/([^/]+))",
             [this, address](const httplib::Request& req, httplib::Response& res) {
               send(res, service_.readPlayer(req.matches[1].str(), address(req)));
             });
  http_->Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
    send(res, service_.health());
  });

  // The library's own refusals (no route 404, too large 413, bad request 400) get JSON too.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    send(res, errorResponse(res.status, libraryRefusal(res.status)));
  });
  http_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send(res, errorResponse(500, "the server could not do it"));
      });
}

bool HttpFront::bind(const std::string& host, int port) {
  // The library listens with a backlog of 5: a burst of new connections overflows it, and the
  // kernel drops the handshakes past it, which clients see as a connection reset a second
  // later. Listening again on the same socket raises the backlog to the system's limit.
  int listening = -1;
  http_->set_socket_options([&listening](int fd) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listening = fd;
  });
  if (port == 0) {
    port_ = http_->bind_to_any_port(host);
  } else {
    port_ = http_->bind_to_port(host, port) ? port : 0;
  }
  if (port_ <= 0) return false;
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  return true;
}

void HttpFront::serve() {
  serving_ = true;
  if (!stopped_) http_->listen_after_bind();
  serving_ = false;
}

void HttpFront::stop() {
  stopped_ = true;
  while (serving_ && !http_->is_running()) std::this_thread::yield();
  http_->stop();
}

}  // namespace server
