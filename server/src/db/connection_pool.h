// A few open connections shared by the request threads: a request borrows one for what it
// does and gives it back; one that broke is dropped and a new one opened on the next borrow.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "db/sql_session.h"

namespace server {

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<SqlSession>()>;
  // Told how long each lease held its connection: the database's time for one operation.
  using Timing = std::function<void(std::chrono::steady_clock::duration)>;

  ConnectionPool(Factory open, int maxConnections, Timing timing = {});

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<SqlSession> session)
        : pool_(&pool), session_(std::move(session)), since_(std::chrono::steady_clock::now()) {}
    Lease(Lease&&) = default;
    ~Lease() {
      if (!session_) return;
      if (pool_->timing_) pool_->timing_(std::chrono::steady_clock::now() - since_);
      pool_->giveBack(std::move(session_));
    }
    SqlSession& operator*() const { return *session_; }
    SqlSession* operator->() const { return session_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<SqlSession> session_;
    std::chrono::steady_clock::time_point since_;
  };

  // Waits while every connection is lent; opens one when fewer are open than allowed. Throws
  // the DatabaseError of a connection that cannot be opened.
  Lease borrow();

 private:
  void giveBack(std::unique_ptr<SqlSession> session);

  Factory open_;
  int max_;
  Timing timing_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<SqlSession>> idle_;
  int open_count_ = 0;
};

}  // namespace server
