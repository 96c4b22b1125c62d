#include "ro/stderr_line.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "ro/stderr_lock.h"
#include "ro/utf8.h"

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
  // A path or a server's reason in the line may hold control bytes, which a terminal would act
  // on (moving the cursor, hiding the line that follows); they are shown, not sent.
  const std::string shown = shownText(line);
  std::lock_guard lock(stderrLock());
  const std::string& name = programName();
  if (name.empty()) {
    std::fprintf(stderr, "%s\n", shown.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), shown.c_str());
  }
}

}  // namespace ro
