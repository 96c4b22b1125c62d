// An X server of the test's own (Xvfb) on a display number it picks itself, for tests of the
// real X11 path; the test may kill it to see what becomes of a program that was using it.
#pragma once

#include <sys/types.h>

#include <string>

namespace ro::test {

class VirtualDisplay {
 public:
  // Waits up to 10 s for the server to be ready; ok() tells whether it is.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // Ends the server at once (SIGKILL) and waits until it is gone.
  void kill();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Whether Xvfb is installed (a test-only package).
bool haveXvfb();

}  // namespace ro::test
