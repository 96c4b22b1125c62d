// The desktop's file shelf: whole small files under the data folder ("replays/level3-best.replay"
// is DATA/replays/level3-best.replay), each replaced as durably as the progress file, on a
// background writer so that a tick never waits for the disk.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "ro/file_ops.h"
#include "ro/file_shelf.h"
#include "ro/file_store.h"

namespace ro {

struct DataFolderShelfOptions {
  bool synchronous = false;  // write inside write() instead of on the background writer
  FileOps* ops = nullptr;    // null: the real file system
  MessageSink sink = {};     // empty: writeStderrLine
};

class DataFolderShelf final : public FileShelf {
 public:
  explicit DataFolderShelf(std::filesystem::path dataDir, DataFolderShelfOptions options = {});
  // Finishes the pending writes.
  ~DataFolderShelf() override;
  DataFolderShelf(const DataFolderShelf&) = delete;
  DataFolderShelf& operator=(const DataFolderShelf&) = delete;

  // What this shelf wrote reads back at once, before the disk has it.
  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
  // A name that is not a shelf name (isShelfName) is refused with a message.
  void write(std::string_view name, std::string_view bytes) override;

  // Blocks until every write so far is on the disk or has failed. Immediate when synchronous.
  void waitIdle();

 private:
  class Writer;
  void save(const std::string& name, const std::string& bytes);

  std::filesystem::path dir_;
  FileOps& ops_;
  MessageSink sink_;
  std::map<std::string, std::string, std::less<>> written_;  // the game thread's
  // The saving side's alone: the writer's, or the game thread's when synchronous.
  std::set<std::string, std::less<>> cleaned_;  // names whose stale temporary files are gone
  std::set<std::string, std::less<>> failing_;  // names whose last save failed, told once
  std::unique_ptr<Writer> writer_;              // last: its thread uses everything above
};

}  // namespace ro
