// A few open connections shared by the request threads: a request borrows one for what it
// does and gives it back; one that broke is dropped and a new one opened on the next borrow.
#pragma once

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

  ConnectionPool(Factory open, int maxConnections);

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<SqlSession> session)
        : pool_(&pool), session_(std::move(session)) {}
    Lease(Lease&&) = default;
    ~Lease() {
      if (session_) pool_->giveBack(std::move(session_));
    }
    SqlSession& operator*() const { return *session_; }
    SqlSession* operator->() const { return session_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<SqlSession> session_;
  };

  // Waits while every connection is lent; opens one when fewer are open than allowed. Throws
  // the DatabaseError of a connection that cannot be opened.
  Lease borrow();

 private:
  void giveBack(std::unique_ptr<SqlSession> session);

  Factory open_;
  int max_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<SqlSession>> idle_;
  int open_count_ = 0;
};

}  // namespace server
