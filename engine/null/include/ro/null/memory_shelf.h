// A file shelf that lives in memory only: what is written reads back, nothing reaches a disk.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "ro/file_shelf.h"

namespace ro::null {

class MemoryShelf : public FileShelf {
 public:
  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
  // A name that is not a shelf name is refused, as the real shelf refuses it.
  void write(std::string_view name, std::string_view bytes) override;

  // Open, so a test or a tool can put a file in place or read one back without the game.
  std::map<std::string, std::string, std::less<>> files;
  int writes = 0;  // every write taken, the refused ones aside
};

}  // namespace ro::null
