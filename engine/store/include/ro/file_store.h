// The key-value store of the desktop platform: named integers kept in memory and saved to one
// small text file, "progress.txt", in the data folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ro/file_ops.h"
#include "ro/file_saver.h"
#include "ro/kept_files.h"
#include "ro/progress_format.h"
#include "ro/services.h"

namespace ro {

inline constexpr std::string_view kProgressFileName = kProgressFile.name;
// A full save is well under a kilobyte; a file past this size was not written by the game and is
// kept aside unread, so that junk cannot exhaust the memory or slow every later save.
inline constexpr std::size_t kProgressFileMaxBytes = kProgressFile.maxBytes;

// Receives one line per event worth telling the user (a damaged file, a failed save). In the
// background mode it is called from the writer thread, so it must be safe to call from there.
using MessageSink = std::function<void(std::string_view line)>;

struct FileStoreOptions {
  // Save inside flush() instead of on the background writer.
  bool synchronous = false;
  // Null means the real file system.
  FileOps* ops = nullptr;
  // Empty means writeStderrLine.
  MessageSink sink = {};
  // When a failed save is tried again, and how long the end waits for one in flight.
  RetryPolicy retry = {};
  std::chrono::milliseconds finishWait{3000};
};

// Opening reads the file (ro/saved_file.h); a damaged, unreadable or oversized one is kept aside
// under a new name, with its good lines kept, and what is not a file at all is left alone with
// nothing saved this session. flush() saves only when a value really changed, and then atomically
// and durably. A save that fails is told once per streak, play goes on with the values in memory,
// and the save is tried again (ro/file_saver.h) until it goes through; whatever is still unsaved
// when the store finishes is told in one line. getInt, setInt and flush belong to one thread (the
// game's).
class FileStore final : public KeyValueStore {
 public:
  explicit FileStore(std::filesystem::path dataDir, FileStoreOptions options = {});
  // finishSaving().
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  int getInt(std::string_view key) override;
  // A key that is not an ASCII identifier could not be written back; it is refused with a
  // message and reads 0.
  void setInt(std::string_view key, int value) override;
  // Does no I/O when nothing changed, unless a failed save is due for its retry (synchronous
  // mode; the background writer retries by itself).
  void flush() override;

  // Blocks until every flush so far is saved or has failed. Immediate in synchronous mode.
  void waitIdle();
  // The folder was removed and made again: the values are saved anew (on the writer, or at the
  // next flush when synchronous). Safe from any thread.
  void saveAgain() { saver_->saveAgain(); }
  // The end of the session: the last save is made (waiting a bounded time for one in flight)
  // and, if some change could still not be written, one line names what is lost. Later flushes
  // save nothing. Safe to call more than once.
  void finishSaving();

  // Every key held, in key order.
  const ProgressValues& values() const { return values_; }
  const std::filesystem::path& filePath() const { return filePath_; }

 private:
  std::string dir_;
  std::filesystem::path filePath_;
  FileOps& ops_;
  MessageSink sink_;
  ProgressValues values_;
  bool dirty_ = false;
  std::unique_ptr<FileSaver> saver_;
};

}  // namespace ro
