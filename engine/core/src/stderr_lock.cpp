/*
 * Hands out one shared mutex that its holder may lock again.
 */
#include "ro/stderr_lock.h"

namespace ro {

std::recursive_mutex& stderrLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace ro
