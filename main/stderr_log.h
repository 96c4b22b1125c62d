// The window build's platform log: silent unless RO_VERBOSE is set (and not 0), then one line
// to stderr.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ro/services.h"

namespace ro::app {

class StderrLog final : public Log {
 public:
  void write(std::string_view line) override {
    if (verbose_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }

 private:
  static bool verbose() {
    const char* v = std::getenv("RO_VERBOSE");
    return v != nullptr && *v != '\0' && std::string_view(v) != "0";
  }
  bool verbose_ = verbose();
};

}  // namespace ro::app
