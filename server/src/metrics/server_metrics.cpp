/*
 * Registers the server's metrics with one prometheus-cpp registry and turns events into counters,
 * gauges and histograms there. The constructor builds the families and keeps plain pointers into
 * the registry, which stay good because the object holds the registry for its whole life. Figures
 * without labels get their single series at once; labelled ones find or create theirs when an
 * event arrives. The queue length is not reported by callers but derived from the verifications in
 * progress and the worker count. text() collects what the registry holds at the moment it is
 * called.
 */
#include "metrics/server_metrics.h"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <algorithm>
#include <array>

namespace server {

namespace {

// From a tenth of a millisecond (a cached read) to ten seconds (a verifier's time limit).
const prometheus::Histogram::BucketBoundaries kSeconds = {
    0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};

// Converts to fractional seconds: 1500 microseconds become 0.0015, where a cast to whole seconds
// would give 0 and put every fast call in the lowest bucket.
double seconds(ServerMetrics::Duration took) { return std::chrono::duration<double>(took).count(); }

// A label value from a fixed list, so that whatever a client sends, the series stay few.
std::string known(std::string_view value, std::initializer_list<std::string_view> values) {
  // The match is exact, case included: "GET" keeps its name, while "get" or an invented method
  // becomes "other".
  return std::find(values.begin(), values.end(), value) != values.end() ? std::string(value)
                                                                        : "other";
}

std::string_view verdictName(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::kVerified:
      return "verified";
    case Verdict::Kind::kRefused:
      return "refused";
    case Verdict::Kind::kUnsupported:
      return "unsupported";
    case Verdict::Kind::kUnavailable:
      return "unavailable";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler's
  // switch warning can point out a kind added later.
  return "unavailable";
}

}  // namespace

ServerMetrics::ServerMetrics() : registry_(std::make_shared<prometheus::Registry>()) {
  auto& r = *registry_;
  requests_ = &prometheus::BuildCounter()
                   .Name("robo_orchard_http_requests_total")
                   .Help("Requests answered, by method, route and status")
                   .Register(r);
  // A labelled histogram gets its bucket bounds when a series is added, not here, so an Add on
  // this family has to pass kSeconds.
  requestSeconds_ = &prometheus::BuildHistogram()
                         .Name("robo_orchard_http_request_duration_seconds")
                         .Help("From a request's first byte to its answer written, by route")
                         .Register(r);
  connections_ = &prometheus::BuildGauge()
                      .Name("robo_orchard_http_connections")
                      .Help("Connections open")
                      .Register(r)
                      .Add({});
  refusedConnections_ = &prometheus::BuildCounter()
                             .Name("robo_orchard_http_connections_refused_total")
                             .Help("Connections closed as soon as accepted, by reason")
                             .Register(r);
  waiting_ = &prometheus::BuildGauge()
                  .Name("robo_orchard_http_requests_waiting")
                  .Help("Requests read in full, waiting for a request thread")
                  .Register(r)
                  .Add({});
  verifications_ = &prometheus::BuildCounter()
                        .Name("robo_orchard_verifications_total")
                        .Help("Replays verified, by verdict")
                        .Register(r);
  verifySeconds_ = &prometheus::BuildHistogram()
                        .Name("robo_orchard_verification_duration_seconds")
                        .Help("One verification, its wait for a worker included")
                        .Register(r)
                        .Add({}, kSeconds);
  verifying_ = &prometheus::BuildGauge()
                    .Name("robo_orchard_verifications_in_progress")
                    .Help("Replays being verified or waiting for a worker")
                    .Register(r)
                    .Add({});
  verifyQueue_ = &prometheus::BuildGauge()
                      .Name("robo_orchard_verify_queue")
                      .Help("Replays waiting for a free worker")
                      .Register(r)
                      .Add({});
  workers_ = &prometheus::BuildGauge()
                  .Name("robo_orchard_verify_workers")
                  .Help("Verification worker processes")
                  .Register(r)
                  .Add({});
  databaseSeconds_ = &prometheus::BuildHistogram()
                          .Name("robo_orchard_database_operation_seconds")
                          .Help(
                              "One database operation, from taking a connection to giving it "
                              "back, by pool")
                          .Register(r);
  // Adding a series creates it at zero, so a scrape shows both reasons before the first refusal.
  // They are the same two that connectionRefused() lets through.
  for (const char* reason : {"address", "files"}) refusedConnections_->Add({{"reason", reason}});
  for (const auto kind :
       {Verdict::Kind::kVerified, Verdict::Kind::kRefused, Verdict::Kind::kUnavailable}) {
    verifications_->Add({{"verdict", std::string(verdictName(kind))}});
  }
}

ServerMetrics::~ServerMetrics() = default;

void ServerMetrics::request(std::string_view method, std::string_view route, int status,
                            Duration took) {
  const std::string name =
      known(method, {"GET", "POST", "HEAD", "OPTIONS", "PUT", "DELETE", "PATCH", "-"});
  // Add returns the existing series when the labels were seen before, so this counts on rather
  // than starting again. The route is not checked against a list as the method is: the caller must
  // pass a pattern, or the series would grow with each distinct path.
  requests_
      ->Add({{"method", name}, {"route", std::string(route)}, {"status", std::to_string(status)}})
      .Increment();
  // Labelled by route alone, because one histogram series already costs 15 bounded buckets, the
  // infinite one, a sum and a count.
  requestSeconds_->Add({{"route", std::string(route)}}, kSeconds).Observe(seconds(took));
}

void ServerMetrics::connectionOpened() { connections_->Increment(); }
void ServerMetrics::connectionClosed() { connections_->Decrement(); }

void ServerMetrics::connectionRefused(std::string_view reason) {
  refusedConnections_->Add({{"reason", known(reason, {"address", "files"})}}).Increment();
}

void ServerMetrics::requestsWaiting(int change) { waiting_->Increment(change); }

// MeasuredVerifier calls this from its constructor. Until it is called the worker gauge is 0, and
// a verification in progress would count as queued.
void ServerMetrics::verifyWorkers(int workers) {
  workers_->Set(workers);
  updateQueue();
}

// Called before a worker is asked for, so the gauge covers the replays that wait as well as those
// being replayed.
void ServerMetrics::verificationStarted() {
  verifying_->Increment();
  updateQueue();
}

// Must follow each verificationStarted() exactly once, or the gauge drifts; MeasuredVerifier
// therefore calls it on an exception too. The decrement comes before updateQueue(), which reads
// that gauge.
void ServerMetrics::verificationEnded(Verdict::Kind kind, Duration took) {
  verifying_->Decrement();
  updateQueue();
  verifications_->Add({{"verdict", std::string(verdictName(kind))}}).Increment();
  verifySeconds_->Observe(seconds(took));
}

void ServerMetrics::updateQueue() {
  // With 4 workers, 6 replays in progress leave 2 waiting; with 3 in progress the difference is
  // -1, which is shown as 0.
  verifyQueue_->Set(std::max(0.0, verifying_->Value() - workers_->Value()));
}

void ServerMetrics::databaseOperation(std::string_view pool, Duration took) {
  databaseSeconds_->Add({{"pool", std::string(pool)}}, kSeconds).Observe(seconds(took));
}

std::string ServerMetrics::text() const {
  return prometheus::TextSerializer().Serialize(registry_->Collect());
}

}  // namespace server
