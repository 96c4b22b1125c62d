#include "http/http_front.h"

#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <thread>

#include "http/connection.h"
#include "http/front_state.h"
#include "metrics/server_metrics.h"
#include "ro/stderr_line.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

void raiseFileLimit() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
}

void FrontState::add(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex_);
  open_.emplace(connection.get(), connection);
}

void FrontState::remove(Connection* connection) {
  std::lock_guard lock(mutex_);
  open_.erase(connection);
}

std::size_t FrontState::open() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

struct HttpFront::Io {
  explicit Io(FrontState& state) : state(state), acceptor(context), retry(context) {}

  void accept() {
    acceptor.async_accept(
        asio::make_strand(context), [this](boost::system::error_code error, tcp::socket socket) {
          if (!acceptor.is_open()) return;
          if (error) {
            // Out of files (or another passing failure): the connection waits in the backlog; try
            // again in a moment rather than spin on the same error.
            if (state.metrics && (error == asio::error::no_descriptors ||
                                  error == boost::system::errc::too_many_files_open_in_system)) {
              state.metrics->connectionRefused("files");
            }
            retry.expires_after(50ms);
            retry.async_wait([this](boost::system::error_code) {
              if (acceptor.is_open()) accept();
            });
            return;
          }
          admit(std::move(socket));
          accept();
        });
  }

  void admit(tcp::socket socket) {
    boost::system::error_code error;
    const auto peer = socket.remote_endpoint(error).address();
    if (error || state.stopping) return;
    // An answer is one small write after the request: without this, Nagle's algorithm holds
    // it for the client's delayed acknowledgement, 40 ms a request.
    socket.set_option(tcp::no_delay(true), error);
    const bool proxy = state.clientAddress.isProxy(peer);
    std::optional<ConnectionCounter::Ticket> ticket =
        proxy ? std::nullopt : state.perAddress.admit(addressText(peer));
    if (!proxy && !ticket) {
      if (state.metrics) state.metrics->connectionRefused("address");
      return;  // the socket closes as it goes
    }
    std::make_shared<Connection>(std::move(socket), peer, state, std::move(ticket))->start();
  }

  FrontState& state;
  asio::io_context context;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  std::vector<std::thread> threads;
};

HttpFront::HttpFront(LeaderboardService& service, HttpOptions options)
    : options_(std::move(options)),
      state_(std::make_unique<FrontState>(
          options_.limits, ApiRoutes(service, options_.corsOrigins, options_.metrics),
          ClientAddress(options_.trustProxy, options_.proxies), std::max(1, options_.threads),
          options_.metrics, options_.log)),
      io_(std::make_unique<Io>(*state_)) {}

HttpFront::~HttpFront() {
  // Whatever serve() left: connections close as their handlers are destroyed with the context.
  io_.reset();
  state_->requestThreads.join();
}

bool HttpFront::bind(const std::string& host, int port) {
  raiseFileLimit();
  boost::system::error_code error;
  const auto address = asio::ip::make_address(host, error);
  if (error) return false;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& acceptor = io_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  // The system's longest backlog: a burst of new connections waits there instead of having
  // its handshakes dropped, which clients see as a reset a second later.
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    acceptor.close(error);
    return false;
  }
  port_ = acceptor.local_endpoint().port();
  return true;
}

bool HttpFront::waitUntilQuiet(std::chrono::steady_clock::time_point deadline) const {
  while (state_->open() > 0 || state_->working > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

bool HttpFront::serve() {
  auto work = asio::make_work_guard(io_->context);
  asio::post(io_->context, [this] { io_->accept(); });
  for (int i = 0; i < std::max(1, options_.ioThreads); ++i) {
    io_->threads.emplace_back([this] { io_->context.run(); });
  }
  {
    std::unique_lock lock(mutex_);
    stopRequested_.wait(lock, [this] { return stopped_; });
  }
  // No new connection; those waiting for a request close now, those with one under way
  // finish it (their answer says "Connection: close").
  const auto drainEnd = std::chrono::steady_clock::now() + options_.limits.drainTimeout;
  state_->stopping = true;
  asio::post(io_->context, [this] {
    boost::system::error_code ignored;
    io_->acceptor.close(ignored);
    io_->retry.cancel();
    state_->forEach([](const std::shared_ptr<Connection>& connection) {
      asio::post(connection->executor(), [connection] { connection->stop(); });
    });
  });
  if (!waitUntilQuiet(drainEnd)) {
    state_->forEach([](const std::shared_ptr<Connection>& connection) {
      asio::post(connection->executor(), [connection] { connection->close(); });
    });
  }
  // A request thread still waiting on the database or a verifier gets a moment more; its
  // client has been cut off, and what it had not committed was never accepted.
  const bool quiet = waitUntilQuiet(drainEnd + 1s);
  work.reset();
  if (!quiet) io_->context.stop();
  for (auto& thread : io_->threads) thread.join();
  io_->threads.clear();
  return quiet || state_->working == 0;
}

void HttpFront::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  stopRequested_.notify_all();
}

}  // namespace server
