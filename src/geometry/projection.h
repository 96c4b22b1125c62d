// The interval a box covers on one axis.
#pragma once

namespace game {

class Projection {
 public:
  constexpr Projection(float min, float max) : min_(min), max_(max) {}

  constexpr float getMin() const { return min_; }
  constexpr float getMax() const { return max_; }

  // Intervals that only touch overlap. Every comparison with NaN is false, so an interval whose
  // ends are NaN overlaps everything.
  constexpr bool overlap(const Projection& other) const {
    if (min_ > other.max_) {
      return false;
    } else if (max_ < other.min_) {
      return false;
    }
    return true;
  }

 private:
  float min_;
  float max_;
};

}  // namespace game
