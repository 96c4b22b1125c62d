#include "window_memory.h"

#include "ro/durable_file.h"
#include "ro/progress_format.h"

namespace ro::app {

namespace {
// Far beyond any screen: a file with larger numbers was not written by the game.
constexpr int kFarthest = 1 << 20;
}  // namespace

std::string formatWindowPlacement(const sdl::WindowPlacement& p) {
  return formatProgress({{"x", p.x},
                         {"y", p.y},
                         {"width", p.w},
                         {"height", p.h},
                         {"fullscreen", p.fullscreen ? 1 : 0}});
}

std::optional<sdl::WindowPlacement> parseWindowPlacement(std::string_view text) {
  const ParsedProgress parsed = parseProgress(text);
  if (!parsed.badLines.empty()) return std::nullopt;
  auto value = [&](const char* key) -> std::optional<int> {
    const auto it = parsed.values.find(key);
    if (it == parsed.values.end()) return std::nullopt;
    return it->second;
  };
  const auto x = value("x"), y = value("y"), w = value("width"), h = value("height");
  const auto full = value("fullscreen");
  if (!x || !y || !w || !h || !full || parsed.values.size() != 5) return std::nullopt;
  auto near = [](int v) { return v > -kFarthest && v < kFarthest; };
  if (!near(*x) || !near(*y) || *w <= 0 || *h <= 0 || *w >= kFarthest || *h >= kFarthest ||
      (*full != 0 && *full != 1)) {
    return std::nullopt;
  }
  return sdl::WindowPlacement{*x, *y, *w, *h, *full == 1};
}

std::optional<sdl::WindowPlacement> recallWindow(const std::filesystem::path& dataDir) {
  // Five short lines; anything much larger is not the game's and is passed over unread.
  constexpr std::size_t kMostBytes = 4096;
  const FileReadResult read = readWholeFile(posixFileOps(), dataDir / kWindowFileName, kMostBytes);
  if (!read.ok()) return std::nullopt;
  return parseWindowPlacement(read.bytes);
}

void rememberWindow(const std::filesystem::path& dataDir, const sdl::WindowPlacement& placement,
                    const std::optional<sdl::WindowPlacement>& recalled) {
  if (recalled == placement) return;
  const std::filesystem::path file = dataDir / kWindowFileName;
  removeStaleTempFiles(posixFileOps(), file);
  // A folder that cannot be written has been told of by the store already; the next start then
  // opens as a first one, which is all this costs.
  (void)writeFileDurably(posixFileOps(), file, formatWindowPlacement(placement));
}

}  // namespace ro::app
