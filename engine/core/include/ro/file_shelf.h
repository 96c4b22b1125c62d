// Whole small files the game keeps beside its progress, each under a name of its own such as
// "replays/level3-best.replay". The real shelf is the data folder (engine/store); tests, tools
// and replays keep theirs in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ro {

class FileShelf {
 public:
  virtual ~FileShelf() = default;
  // The file's bytes; nothing when it is absent, cannot be read or holds more than maxBytes. A
  // shelf that keeps files on a disk keeps such a file aside (with one line) rather than let the
  // next write replace it.
  virtual std::optional<std::string> read(std::string_view name, std::size_t maxBytes) = 0;
  // Replaces the file's bytes. A shelf that cannot keep them says so; play goes on.
  virtual void write(std::string_view name, std::string_view bytes) = 0;
  // What read() gave cannot be used (`problem`: "is not a replay of this game"): it is kept
  // aside under a new name, with one line, before the caller writes in its place. Shelves that
  // keep nothing for long have nothing to keep it from.
  virtual void setAside(std::string_view /*name*/, std::string_view /*problem*/) {}
};

// Segments of ASCII letters, digits, '.', '-' and '_' joined by single '/', none empty or
// starting with '.', 128 bytes at most: a name that stays inside the shelf's folder on every
// platform, whoever made it.
bool isShelfName(std::string_view name);

// Keeps nothing: every read finds nothing.
class NoFiles final : public FileShelf {
 public:
  std::optional<std::string> read(std::string_view, std::size_t) override { return std::nullopt; }
  void write(std::string_view, std::string_view) override {}
};

}  // namespace ro
