// Counts the heap allocations (global operator new, every form) that the calling thread makes
// between begin() and end(). Linking allocation_count.cpp replaces operator new and delete for
// the whole binary, so only a benchmark of its own links it.
#pragma once

#include <cstdint>

namespace ro::bench {

class AllocationCount {
 public:
  static void begin();
  // Allocations since begin(); counting stops.
  static std::int64_t end();
  // While on, every counted allocation also prints its call stack to stderr (to find them).
  static void setTracing(bool on);
};

}  // namespace ro::bench
