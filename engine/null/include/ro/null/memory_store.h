// A key-value store that lives in memory only: what is set reads back, flush writes nothing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "ro/services.h"

namespace ro::null {

class MemoryStore : public KeyValueStore {
 public:
  int getInt(std::string_view key) override;
  void setInt(std::string_view key, int value) override;
  void flush() override {}

  // Open, so a test or a tool can set up a state or read one back without going through the game.
  std::map<std::string, int, std::less<>> values;
};

}  // namespace ro::null
