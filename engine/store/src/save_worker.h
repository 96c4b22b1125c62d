// The store's one background writer: saves the newest text handed to it, so the game thread
// never waits for the disk. A text not yet started when a newer one arrives is dropped.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ro {

class SaveWorker {
 public:
  explicit SaveWorker(std::function<void(const std::string&)> save);
  // Saves what is still pending before the thread ends, so a clean exit keeps the last flush.
  ~SaveWorker();
  SaveWorker(const SaveWorker&) = delete;
  SaveWorker& operator=(const SaveWorker&) = delete;

  void submit(std::string text);
  // Returns once every submitted text is saved, failed, or replaced by a newer one.
  void waitIdle();

 private:
  void run();

  std::function<void(const std::string&)> save_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last, so it starts once everything above exists
};

}  // namespace ro
