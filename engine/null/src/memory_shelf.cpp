/*
 * Reads and writes go to one map, and only writing checks the name.
 */
#include "ro/null/memory_shelf.h"

namespace ro::null {

std::optional<std::string> MemoryShelf::read(std::string_view name, std::size_t maxBytes) {
  const auto it = files.find(name);
  // An oversized file reads as missing, never cut short; exactly maxBytes still fits.
  if (it == files.end() || it->second.size() > maxBytes) return std::nullopt;
  return it->second;
}

void MemoryShelf::write(std::string_view name, std::string_view bytes) {
  if (!isShelfName(name)) return;
  files[std::string(name)] = std::string(bytes);
  ++writes;
}

}  // namespace ro::null
