// A file shelf that passes everything to another and tells a watcher of every file written, so
// that the bridge hears of a run the game keeps without the game knowing of the bridge.
#pragma once

#include <functional>
#include <string_view>

#include "ro/file_shelf.h"

namespace ro::bridge {

class WatchedShelf final : public FileShelf {
 public:
  using Watcher = std::function<void(std::string_view name, std::string_view bytes)>;
  WatchedShelf(FileShelf& shelf, Watcher watcher) : shelf_(shelf), watcher_(std::move(watcher)) {}

  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override {
    return shelf_.read(name, maxBytes);
  }
  // The watcher hears of it once the shelf has it.
  void write(std::string_view name, std::string_view bytes) override {
    shelf_.write(name, bytes);
    watcher_(name, bytes);
  }

 private:
  FileShelf& shelf_;
  Watcher watcher_;
};

}  // namespace ro::bridge
