// Gets one small file's newest content onto the disk, and keeps at it. A save that fails stays
// wanted: it is tried again with the next change, after a pause that grows with each failure
// (on the background writer, or at retryIfDue() when synchronous), and once more when the saver
// finishes, which waits a bounded time for a save still in flight. The owner words the messages:
// the saver tells it when a streak of failures begins, and what was still unsaved at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ro/durable_file.h"
#include "ro/file_ops.h"

namespace ro {

struct RetryPolicy {
  std::chrono::milliseconds first{1000};     // the pause after the first failure
  std::chrono::milliseconds longest{30000};  // each failure doubles it, up to this
};

struct FileSaverOptions {
  // Save inside save() and retryIfDue() instead of on a background writer.
  bool synchronous = false;
  // Null means the real file system.
  FileOps* ops = nullptr;
  RetryPolicy retry = {};
  // How long finish() waits for a save in flight, so a disk that stops answering cannot hold
  // the game's end for ever.
  std::chrono::milliseconds finishWait{3000};
  // The file's permissions, from its first byte on (0600 for a secret).
  mode_t mode = 0644;
  // Told each time a save goes through (from the background writer, when there is one), for an
  // owner that must wait until its file is on the disk.
  std::function<void()> saved = {};
};

// What finish() could not get onto the disk.
struct UnsavedContent {
  std::string wanted;                 // what the file should hold
  std::optional<std::string> onDisk;  // what it holds as far as the saver knows; nothing: no file
  std::string
      problem;  // the last failure, a save that did not end in time, or why it is left alone
};

class FileSaver {
 public:
  // The first failure of a streak; a save that goes through ends the streak. On the background
  // writer it is called from that thread.
  using FailureReport = std::function<void(const DurableWriteResult&)>;

  // `content` is what the file should hold and `onDisk` whether it already does; when it does
  // not, it is saved at once.
  FileSaver(std::filesystem::path file, std::string content, bool onDisk, FailureReport report,
            FileSaverOptions options = {});
  // finish(), when the owner has not called it.
  ~FileSaver();
  FileSaver(const FileSaver&) = delete;
  FileSaver& operator=(const FileSaver&) = delete;

  // The newest content: saved at once unless the saver already has it (saved, or waiting for
  // its retry). No I/O when it is what the file holds.
  void save(std::string content);
  // Synchronous mode: tries a failed save again when its pause is over. Does nothing otherwise,
  // and costs nothing while nothing is unsaved.
  void retryIfDue();
  // What is at the path must never be replaced (a folder, a file that could not be read nor
  // kept aside): no save is made from now on, and finish() tells `reason`.
  void leaveFileAlone(std::string reason);
  // The file is gone from the disk (its folder was removed and made again): the newest content
  // is saved anew, on the writer, or in synchronous mode at the next save() or retryIfDue().
  // Never saves inside the call, so it may be called from another saver's writer.
  void saveAgain();
  // The file holds the newest content as far as the saver knows.
  bool saved() const;
  // Returns once no save is in flight or due at once; a failed one waits for its retry.
  // Immediate in synchronous mode.
  void waitIdle();
  // The end: waits for a save in flight (at most finishWait), tries a failed one once more and
  // stops. Nothing when the file holds the newest content. Saves after it are ignored.
  std::optional<UnsavedContent> finish();

 private:
  struct State;
  static void attempt(State& s, std::unique_lock<std::mutex>& lock);
  static void run(std::shared_ptr<State> state);

  const bool synchronous_;
  const std::chrono::milliseconds finishWait_;
  // Shared with the writer, which keeps it alive if it is still stuck on the disk when the saver
  // gives up on it at the end.
  std::shared_ptr<State> state_;
  std::thread writer_;
  bool finished_ = false;
};

}  // namespace ro
