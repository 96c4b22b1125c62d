/*
 * Keeps integers in one map, where an unset key reads 0.
 */
#include "ro/null/memory_store.h"

namespace ro::null {

int MemoryStore::getInt(std::string_view key) {
  // Unlike operator[], find adds no entry for an unknown key.
  const auto it = values.find(key);
  return it == values.end() ? 0 : it->second;
}

void MemoryStore::setInt(std::string_view key, int value) { values[std::string(key)] = value; }

}  // namespace ro::null
