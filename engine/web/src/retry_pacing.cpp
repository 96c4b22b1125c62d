/*
 * Each refusal sets a later due time; a save ends the streak.
 */
#include "ro/web/retry_pacing.h"

#include <algorithm>

namespace ro::web {

void RetryPacing::refused(double now) {
  const double first = static_cast<double>(policy_.first.count());
  const double longest = static_cast<double>(policy_.longest.count());
  // With first 1000 and longest 5000: 1000, 2000, 4000, 5000.
  pause_ = failing_ ? std::min(longest, pause_ * 2) : first;
  failing_ = true;
  // Left set, due() would ignore the new pause.
  atOnce_ = false;
  nextTry_ = now + pause_;
}

void RetryPacing::saved() {
  failing_ = false;
  atOnce_ = false;
  pause_ = 0;
}

}  // namespace ro::web
