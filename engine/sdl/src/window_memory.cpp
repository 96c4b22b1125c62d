/*
 * Keeps the window's position, size and full-screen state in a small text file between runs.
 * Formatting and parsing mirror each other: five named integers, with full screen as 0 or 1.
 * Reading uses the parser as the file's validity test, and writing is skipped when the placement
 * equals the one recalled, so the caller has to hand the recalled value back when it saves.
 */
#include "ro/sdl/window_memory.h"

#include "ro/durable_file.h"
#include "ro/progress_format.h"
#include "ro/saved_file.h"

namespace ro::sdl {

namespace {
// Far beyond any screen: a file with larger numbers was not written by the game.
constexpr int kFarthest = 1 << 20;
}  // namespace

std::string formatWindowPlacement(const WindowPlacement& p) {
  return formatProgress({{"x", p.x},
                         {"y", p.y},
                         {"width", p.w},
                         {"height", p.h},
                         {"fullscreen", p.fullscreen ? 1 : 0}});
}

std::optional<WindowPlacement> parseWindowPlacement(std::string_view text) {
  const ParsedProgress parsed = parseProgress(text);
  if (!parsed.badLines.empty()) return std::nullopt;
  auto value = [&](const char* key) -> std::optional<int> {
    const auto it = parsed.values.find(key);
    if (it == parsed.values.end()) return std::nullopt;
    return it->second;
  };
  const auto x = value("x"), y = value("y"), w = value("width"), h = value("height");
  const auto full = value("fullscreen");
  // With all five keys present, a count other than 5 means an unknown key, and the whole file is
  // refused.
  if (!x || !y || !w || !h || !full || parsed.values.size() != 5) return std::nullopt;
  // Negative positions pass, since a screen can lie left of or above the first one. The limits
  // themselves are refused, and numbers this small keep later sums such as x + w / 2 from
  // overflowing.
  auto near = [](int v) { return v > -kFarthest && v < kFarthest; };
  if (!near(*x) || !near(*y) || *w <= 0 || *h <= 0 || *w >= kFarthest || *h >= kFarthest ||
      (*full != 0 && *full != 1)) {
    return std::nullopt;
  }
  return WindowPlacement{*x, *y, *w, *h, *full == 1};
}

std::optional<WindowPlacement> recallWindow(FileOps& ops, const std::filesystem::path& dataDir,
                                            const MessageSink& sink) {
  const std::filesystem::path file = dataDir / kWindowFileName;
  std::optional<WindowPlacement> recalled;
  const OpenedSavedFile opened = openSavedFile(
      ops, file, kWindowFile.maxBytes, [&](std::string_view text) -> std::optional<std::string> {
        recalled = parseWindowPlacement(text);
        if (recalled) return std::nullopt;
        return "does not hold a window's place (five lines: x, y, width, height, fullscreen)";
      });
  if (!opened.problem.empty()) {
    sink("window file " + file.string() + " " + opened.problem + "; the window opens as at a " +
         "first start; " + opened.fate);
  }
  return recalled;
}

void rememberWindow(FileOps& ops, const std::filesystem::path& dataDir,
                    const WindowPlacement& placement,
                    const std::optional<WindowPlacement>& recalled) {
  // An empty recalled equals no placement, so a first start or a refused file still leads to a
  // write.
  if (recalled == placement) return;
  // A folder that cannot be written has been told of by the store already; the next start then
  // opens as a first one, which is all this costs.
  (void)writeFileDurably(ops, dataDir / kWindowFileName, formatWindowPlacement(placement));
}

}  // namespace ro::sdl
