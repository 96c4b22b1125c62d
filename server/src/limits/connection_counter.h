// How many connections each address holds at once, so that one address cannot take every socket
// and file the server has: past the cap its next connection is closed as soon as it is accepted.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace server {

class ConnectionCounter {
 public:
  explicit ConnectionCounter(int perAddress) : perAddress_(perAddress) {}

  // Held by a connection for its life; gives its place back when it goes.
  class Ticket {
   public:
    Ticket(ConnectionCounter* counter, std::string address)
        : counter_(counter), address_(std::move(address)) {}
    Ticket(Ticket&& other) noexcept
        : counter_(std::exchange(other.counter_, nullptr)), address_(std::move(other.address_)) {}
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
      if (counter_) counter_->release(address_);
    }

   private:
    ConnectionCounter* counter_;
    std::string address_;
  };

  // A place for one more connection of `address`, or nothing when it holds its cap already.
  std::optional<Ticket> admit(const std::string& address);
  int held(const std::string& address) const;

 private:
  void release(const std::string& address);

  int perAddress_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, int> counts_;
};

}  // namespace server
