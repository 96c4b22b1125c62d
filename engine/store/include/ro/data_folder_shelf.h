// The desktop's file shelf: whole small files under the data folder ("replays/level3-best.replay"
// is DATA/replays/level3-best.replay), each kept by a FileSaver of its own as the progress file
// is: replaced durably, off the game's thread so that a tick never waits for the disk, a failed
// save tried again (with the next write, after a growing pause, and at the end), and what could
// still not be saved named in one line at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ro/file_ops.h"
#include "ro/file_saver.h"
#include "ro/file_shelf.h"
#include "ro/file_store.h"
#include "ro/kept_files.h"

namespace ro {

struct DataFolderShelfOptions {
  bool synchronous = false;  // write inside write() instead of on background writers
  FileOps* ops = nullptr;    // null: the real file system
  MessageSink sink = {};     // empty: writeStderrLine
  RetryPolicy retry = {};
  std::chrono::milliseconds finishWait{3000};
  // The folders the shelf's files are kept in (ro/kept_files.h), made ready at the start
  // (ro/kept_folder.h).
  std::vector<std::string_view> folders = {kLastRunFiles.folder};
};

class DataFolderShelf final : public FileShelf {
 public:
  explicit DataFolderShelf(std::filesystem::path dataDir, DataFolderShelfOptions options = {});
  // finishSaving().
  ~DataFolderShelf() override;
  DataFolderShelf(const DataFolderShelf&) = delete;
  DataFolderShelf& operator=(const DataFolderShelf&) = delete;

  // What this shelf wrote reads back at once, before the disk has it. A file that is there but
  // cannot be given (not a file, unreadable, too long) is kept aside with one line.
  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
  // A name that is not a shelf name (isShelfName) is refused with a message.
  void write(std::string_view name, std::string_view bytes) override;
  void setAside(std::string_view name, std::string_view problem) override;

  // Blocks until no save is in flight; a failed one waits for its retry. Immediate when
  // synchronous.
  void waitIdle();
  // The end: every file's last save (waiting a bounded time for one in flight), and one line
  // for each that could still not be saved. Later writes are kept in memory only.
  void finishSaving();
  // The folder was removed and made again: every file written this session is saved anew.
  void saveAgain();

 private:
  void keepAside(const std::string& name, std::string_view problem);
  bool inUnusableFolder(std::string_view name) const;

  std::filesystem::path dir_;
  FileOps& ops_;
  MessageSink sink_;
  FileSaverOptions saverOptions_;
  std::set<std::string, std::less<>> unusableFolders_;
  std::map<std::string, std::string, std::less<>> written_;
  // Some file's last save failed: told once, until a save goes through.
  std::shared_ptr<std::atomic<bool>> failing_ = std::make_shared<std::atomic<bool>>(false);
  std::map<std::string, std::unique_ptr<FileSaver>, std::less<>> savers_;
  bool finished_ = false;
};

}  // namespace ro
