#include "db/connection_pool.h"

namespace server {

ConnectionPool::ConnectionPool(Factory open, int maxConnections, Timing timing)
    : open_(std::move(open)),
      max_(maxConnections < 1 ? 1 : maxConnections),
      timing_(std::move(timing)) {}

ConnectionPool::Lease ConnectionPool::borrow() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_count_ < max_; });
  if (!idle_.empty()) {
    auto session = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(session));
  }
  ++open_count_;
  lock.unlock();
  try {
    return Lease(*this, open_());
  } catch (...) {
    lock.lock();
    --open_count_;
    returned_.notify_one();
    throw;
  }
}

void ConnectionPool::giveBack(std::unique_ptr<SqlSession> session) {
  std::lock_guard lock(mutex_);
  if (session->usable()) {
    idle_.push_back(std::move(session));
  } else {
    --open_count_;
  }
  returned_.notify_one();
}

}  // namespace server
