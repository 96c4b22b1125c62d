// What every connection of one front shares: the limits, the routes, the request threads, the
// counters, and the list of open connections that stop() walks. The front owns it; each
// connection holds a reference for its life, which the front outlives.
#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "http/api_routes.h"
#include "http/client_address.h"
#include "http/http_limits.h"
#include "http/request_log.h"
#include "limits/body_budget.h"
#include "limits/connection_counter.h"

namespace server {

class Connection;
class ServerMetrics;

struct FrontState {
  FrontState(HttpLimits limits, ApiRoutes routes, ClientAddress clientAddress, int threads,
             ServerMetrics* metrics, const RequestLog* log)
      : limits(limits),
        routes(std::move(routes)),
        clientAddress(std::move(clientAddress)),
        bodies(limits.bodyMemoryBytes),
        perAddress(limits.connectionsPerAddress),
        requestThreads(static_cast<std::size_t>(threads)),
        metrics(metrics),
        log(log) {}

  const HttpLimits limits;
  const ApiRoutes routes;
  const ClientAddress clientAddress;
  BodyBudget bodies;
  ConnectionCounter perAddress;
  // The service's calls wait on the database and the verifiers: they run here, never on the
  // threads that move bytes, so a slow database stalls no connection's reads.
  boost::asio::thread_pool requestThreads;
  ServerMetrics* const metrics;
  const RequestLog* const log;

  std::atomic<bool> stopping = false;
  std::atomic<int> working = 0;  // requests on a request thread

  void add(const std::shared_ptr<Connection>& connection);
  void remove(Connection* connection);
  std::size_t open() const;
  // Calls `action` on every open connection, each on its own strand.
  template <typename Action>
  void forEach(Action action);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open_;
};

template <typename Action>
void FrontState::forEach(Action action) {
  std::vector<std::shared_ptr<Connection>> live;
  {
    std::lock_guard lock(mutex_);
    live.reserve(open_.size());
    for (auto& [key, weak] : open_) {
      if (auto connection = weak.lock()) live.push_back(std::move(connection));
    }
  }
  for (auto& connection : live) action(connection);
}

}  // namespace server
