// When a save the browser's storage refused (a full quota, storage turned off) is tried again:
// at once after the next change or when the page goes away, else after a pause that doubles
// with each refusal, up to the longest, as the desktop's saver paces its retries
// (ro::RetryPolicy). Nothing is due while nothing is unsaved.
#pragma once

#include "ro/file_saver.h"

namespace ro::web {

class RetryPacing {
 public:
  explicit RetryPacing(RetryPolicy policy = {}) : policy_(policy) {}

  // `now` in milliseconds, as performance.now().
  bool due(double now) const { return failing_ && (atOnce_ || now >= nextTry_); }
  bool failing() const { return failing_; }
  // A refusal: the next try waits, longer than the last one did.
  void refused(double now);
  void saved();
  // Something new to save, or the page going away: the next try is due now.
  void tryAtOnce() { atOnce_ = true; }
  // Whether to try now: due, or `atOnce` (the page is going away).
  bool shouldTry(double now, bool atOnce) {
    if (atOnce) tryAtOnce();
    return due(now);
  }

 private:
  RetryPolicy policy_;
  bool failing_ = false;
  bool atOnce_ = false;
  double pause_ = 0;
  double nextTry_ = 0;
};

}  // namespace ro::web
