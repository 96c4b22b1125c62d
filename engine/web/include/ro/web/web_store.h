// The key-value store in the browser's localStorage: the desktop file's keys and values, each
// under "robo-orchard/progress/KEY" as its decimal text. Values live in memory; flush() writes
// the keys that changed. A failed save (a full quota, a private window) is one console line
// and play goes on with the values in memory.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "ro/progress_format.h"
#include "ro/services.h"

namespace ro::web {

inline constexpr std::string_view kProgressKeyPrefix = "robo-orchard/progress/";

class WebStore final : public KeyValueStore {
 public:
  // Reads every saved key of the prefix.
  WebStore();
  int getInt(std::string_view key) override;
  void setInt(std::string_view key, int value) override;
  void flush() override;

  const ProgressValues& values() const { return values_; }

 private:
  ProgressValues values_;
  std::set<std::string, std::less<>> changed_;
  bool failing_ = false;
};

}  // namespace ro::web
