// The key-value store in the browser's localStorage: the desktop file's keys and values, each
// under "robo-orchard/progress/KEY" as its decimal text. Values live in memory; flush() writes
// the keys that changed. A key the storage refuses (a full quota, a private window) stays
// unsaved and is tried again: with the next change, after a growing pause (retryIfDue(), once
// a frame) and when the page goes away. The first refusal of a streak is one console line;
// play goes on with the values in memory.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "ro/progress_format.h"
#include "ro/services.h"
#include "ro/web/retry_pacing.h"

namespace ro::web {

inline constexpr std::string_view kProgressKeyPrefix = "robo-orchard/progress/";

class WebStore final : public KeyValueStore {
 public:
  // Reads every saved key of the prefix.
  WebStore();
  int getInt(std::string_view key) override;
  void setInt(std::string_view key, int value) override;
  void flush() override;
  // Tries the refused keys again when their pause is over (`now` in milliseconds), or at once
  // when `atOnce` (the page is going away). Nothing to do while every key is saved.
  void retryIfDue(double now, bool atOnce = false);

  const ProgressValues& values() const { return values_; }

 private:
  void save(double now);

  ProgressValues values_;
  std::set<std::string, std::less<>> unsaved_;
  bool changed_ = false;  // since the last flush
  RetryPacing retry_;
};

}  // namespace ro::web
