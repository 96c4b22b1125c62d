// The system's graphics and sound drivers that SDL loads allocate for their own lifetime, and
// SDL unloads them again before a sanitizer build looks for leaks, so LeakSanitizer finds those
// blocks in modules it can no longer name. Their allocations are not ours to free: calls that
// load or start a driver run inside this scope, which sanitizer builds leave out of the leak
// check. Everything the game and the engine allocate stays checked.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define RO_HAVE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define RO_HAVE_LSAN 1
#endif
#endif

namespace ro::sdl {

class DriverAllocations {
 public:
#ifdef RO_HAVE_LSAN
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  // User-provided, so a scope object is never an "unused variable".
  DriverAllocations() {}
  ~DriverAllocations() {}
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace ro::sdl
