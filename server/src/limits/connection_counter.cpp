/*
 * Counts connections per address under one mutex; an address whose count falls to zero leaves the
 * map.
 */
#include "limits/connection_counter.h"

namespace server {

std::optional<ConnectionCounter::Ticket> ConnectionCounter::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  int& count = counts_[address];
  if (count >= perAddress_) {
    if (count == 0) counts_.erase(address);
    return std::nullopt;
  }
  ++count;
  // The moved-from temporary Ticket dies while the lock is held; its null counter keeps it from
  // calling release(), which would deadlock.
  return Ticket(this, address);
}

int ConnectionCounter::held(const std::string& address) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(address);
  return it == counts_.end() ? 0 : it->second;
}

void ConnectionCounter::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(address);
  if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
}

}  // namespace server
