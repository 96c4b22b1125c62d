// Keeps the libraries SDL loads (audio backends, libpng, …) from printing their own complaints
// while we try something that may fail, so the player reads only our one line about it. Does
// nothing under RO_VERBOSE, where the libraries' story is what one is after.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "ro/stderr_lock.h"

namespace ro::sdl {

class QuietStderr {
 public:
  // Holds the stderr lock throughout: a line another thread writes meanwhile waits and is seen.
  QuietStderr() : hold_(stderrLock()) {
    if (std::getenv("RO_VERBOSE")) return;
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) restore();
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() { restore(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::unique_lock<std::recursive_mutex> hold_;
  int saved_ = -1;
};

}  // namespace ro::sdl
