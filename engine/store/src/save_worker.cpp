/*
 * Runs saves on one thread, passing work through the single slot pending_, guarded by mutex_.
 */
#include "save_worker.h"

namespace ro {

SaveWorker::SaveWorker(std::function<void(const std::string&)> save)
    : save_(std::move(save)), thread_([this] { run(); }) {}

SaveWorker::~SaveWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SaveWorker::submit(std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
  }
  wake_.notify_one();
}

void SaveWorker::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

void SaveWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, and nothing left to save
    std::string text = std::move(*pending_);
    pending_.reset();
    busy_ = true;
    // Unlocked during the save, so submit() can fill the slot again meanwhile.
    lock.unlock();
    save_(text);
    lock.lock();
    busy_ = false;
    // A text that arrived during the save must be written first, or waitIdle() would be woken for
    // nothing.
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace ro
