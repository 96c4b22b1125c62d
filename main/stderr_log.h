// The window build's platform log: silent unless RO_VERBOSE is set (and not 0), then one line
// to stderr, named as the program's like every other.
#pragma once

#include <cstdlib>
#include <string_view>

#include "ro/services.h"
#include "ro/stderr_line.h"

namespace ro::app {

class StderrLog final : public Log {
 public:
  void write(std::string_view line) override {
    if (verbose_) writeStderrLine(line);
  }

 private:
  static bool verbose() {
    const char* v = std::getenv("RO_VERBOSE");
    return v != nullptr && *v != '\0' && std::string_view(v) != "0";
  }
  bool verbose_ = verbose();
};

}  // namespace ro::app
