/*
 * Writes whole lines to stderr, prefixed with the program name once one is set, under a shared
 * lock that keeps threads from mixing them.
 */
#include "ro/stderr_line.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "ro/stderr_lock.h"

namespace ro {
namespace {
std::string& programName() {
  static std::string name;
  return name;
}
}  // namespace

void setStderrProgramName(std::string_view name) {
  std::lock_guard lock(stderrLock());
  programName() = name;
}

void writeStderrLine(std::string_view line) {
  std::lock_guard lock(stderrLock());
  const std::string& name = programName();
  if (name.empty()) {
    // A view need not end in a null character, so its length is passed too.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  } else {
    std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(line.size()), line.data());
  }
}

}  // namespace ro
