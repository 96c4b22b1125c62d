// The bytes of request bodies held in memory at once, every connection together. Each body's
// bytes are reserved before it is read (its Content-Length, or the largest body for a chunked
// one, whose length nobody knows yet), so a thousand slow uploads cannot hold a thousand
// bodies: past the budget a request is told to come back later.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace server {

class BodyBudget {
 public:
  explicit BodyBudget(std::size_t bytes) : bytes_(bytes) {}

  class Reservation {
   public:
    Reservation(BodyBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    Reservation(Reservation&& other) noexcept
        : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
    Reservation& operator=(Reservation&& other) noexcept {
      std::swap(budget_, other.budget_);
      std::swap(bytes_, other.bytes_);
      return *this;
    }
    ~Reservation() {
      if (budget_) budget_->held_ -= bytes_;
    }

   private:
    BodyBudget* budget_;
    std::size_t bytes_;
  };

  // Nothing when the bytes would take the budget past its size.
  std::optional<Reservation> reserve(std::size_t bytes) {
    std::size_t held = held_.load();
    do {
      if (bytes > bytes_ || held > bytes_ - bytes) return std::nullopt;
    } while (!held_.compare_exchange_weak(held, held + bytes));
    return Reservation(this, bytes);
  }
  std::size_t held() const { return held_; }

 private:
  std::size_t bytes_;
  std::atomic<std::size_t> held_ = 0;
};

}  // namespace server
