// The key-value store of the desktop platform: named integers kept in memory and saved to one
// small text file, "progress.txt", in the data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ro/file_ops.h"
#include "ro/progress_format.h"
#include "ro/services.h"

namespace ro {

inline constexpr std::string_view kProgressFileName = "progress.txt";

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
};

class SaveWorker;

// Opening reads the file; a damaged one is kept aside under a new name and its good lines are
// kept. flush() saves only when a value really changed, and then atomically and durably; a
// failed save is reported once and play goes on with the values in memory. getInt, setInt and
// flush belong to one thread (the game's).
class FileStore final : public KeyValueStore {
 public:
  explicit FileStore(std::filesystem::path dataDir, FileStoreOptions options = {});
  // Finishes the pending save.
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  int getInt(std::string_view key) override;
  // A key that is not an ASCII identifier could not be written back; it is refused with a
  // message and reads 0.
  void setInt(std::string_view key, int value) override;
  void flush() override;

  // Blocks until every flush so far is saved or has failed. Immediate in synchronous mode.
  void waitIdle();

  // Every key held, in key order.
  const ProgressValues& values() const { return values_; }
  const std::filesystem::path& filePath() const { return filePath_; }

 private:
  void handOver(std::string text);
  void save(std::string_view text);

  std::string dir_;
  std::filesystem::path filePath_;
  FileOps& ops_;
  MessageSink sink_;
  ProgressValues values_;
  bool dirty_ = false;
  std::string lastHandedOver_;
  bool failing_ = false;  // touched only by whoever saves: the writer, or flush() when synchronous
  std::unique_ptr<SaveWorker> worker_;
};

}  // namespace ro
