// The server's figures for an operator's monitoring, as GET /metrics serves them in the
// Prometheus text format: requests by route and status and how long they took, connections,
// verifications and their queue, and how long the database takes. Labels only ever take
// values of the server's own (route patterns, known methods), never a client's text, so a
// client cannot grow the set of series.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "verify/run_verifier.h"

namespace prometheus {
class Registry;
class Counter;
class Gauge;
class Histogram;
template <typename T>
class Family;
}  // namespace prometheus

namespace server {

class ServerMetrics {
 public:
  using Duration = std::chrono::steady_clock::duration;

  ServerMetrics();
  ~ServerMetrics();
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  // One answered request: `route` is the route's pattern ("/v1/players/{id}"), or "-" for a
  // request refused before it reached one.
  void request(std::string_view method, std::string_view route, int status, Duration took);
  void connectionOpened();
  void connectionClosed();
  // A connection closed at once: its address held its cap, or the process is out of files.
  void connectionRefused(std::string_view reason);
  // Requests whose head and body are in, waiting for a request thread.
  void requestsWaiting(int change);

  void verifyWorkers(int workers);
  void verificationStarted();
  void verificationEnded(Verdict::Kind kind, Duration took);

  // How long one database operation held its connection; `pool` names whose ("board", "limits").
  void databaseOperation(std::string_view pool, Duration took);

  // Every figure, in the Prometheus text exposition format (version 0.0.4).
  std::string text() const;

 private:
  void updateQueue();

  std::shared_ptr<prometheus::Registry> registry_;
  prometheus::Family<prometheus::Counter>* requests_;
  prometheus::Family<prometheus::Histogram>* requestSeconds_;
  prometheus::Gauge* connections_;
  prometheus::Family<prometheus::Counter>* refusedConnections_;
  prometheus::Gauge* waiting_;
  prometheus::Family<prometheus::Counter>* verifications_;
  prometheus::Histogram* verifySeconds_;
  prometheus::Gauge* verifying_;
  prometheus::Gauge* verifyQueue_;
  prometheus::Gauge* workers_;
  prometheus::Family<prometheus::Histogram>* databaseSeconds_;
};

}  // namespace server
