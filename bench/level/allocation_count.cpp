/*
 * Replaces the global operator new and delete so that allocations pass through note(), which
 * raises a per-thread counter while that thread is counting. begin() zeroes the counter and
 * switches counting on; end() switches it off and returns the total. Outside such a span an
 * allocation costs one extra test of a flag. Frees are not counted.
 */
#include "allocation_count.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace ro::bench {
namespace {

thread_local bool counting = false;
thread_local std::int64_t count = 0;
bool tracing = false;

void note() {
  if (!counting) return;
  ++count;
  if (tracing) {
    counting = false;  // the call stack may allocate the first time
    // Written straight to descriptor 2, as stdio could allocate a buffer.
    static const char kLine[] = "--- allocation inside the counted span:\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
#if __has_include(<execinfo.h>)
    void* frames[32];
    const int n = ::backtrace(frames, 32);
    ::backtrace_symbols_fd(frames, n, 2);
#elif defined(__EMSCRIPTEN__)
    emscripten_log(EM_LOG_ERROR | EM_LOG_C_STACK, "");  // the JavaScript stack, wasm frames in it
#endif
    // Whatever the trace itself allocated went by uncounted, so tracing does not change the total.
    counting = true;
  }
}

void* allocate(std::size_t size) {
  note();
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  note();
  const auto a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
  // alignment 32 become 64.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

void AllocationCount::begin() {
  count = 0;
  counting = true;
}

std::int64_t AllocationCount::end() {
  counting = false;
  return count;
}

void AllocationCount::setTracing(bool on) { tracing = on; }

}  // namespace ro::bench

using ro::bench::allocate;
using ro::bench::allocateAligned;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Must not throw, so a failure becomes null; the attempt has been counted by then.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocateAligned(size, align);
}
// free() releases memory from both malloc and aligned_alloc, so one body serves all the forms.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
