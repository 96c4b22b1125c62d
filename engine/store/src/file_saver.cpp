#include "ro/file_saver.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace ro {

using Clock = std::chrono::steady_clock;

namespace {

std::string durationText(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
  return std::to_string(wait.count()) + " ms";
}

}  // namespace

struct FileSaver::State {
  State(std::filesystem::path f, std::string content, bool held, FailureReport r,
        const FileSaverOptions& options)
      : file(std::move(f)),
        ops(options.ops != nullptr ? *options.ops : posixFileOps()),
        retry(options.retry),
        report(std::move(r)),
        savedHook(options.saved),
        mode(options.mode),
        wanted(std::move(content)),
        saved(held),
        attemptNow(!held),
        pause(options.retry.first) {
    if (held) onDisk = wanted;
  }

  const std::filesystem::path file;
  FileOps& ops;
  const RetryPolicy retry;
  const FailureReport report;
  const std::function<void()> savedHook;
  const mode_t mode;

  mutable std::mutex mutex;
  std::condition_variable wake;  // something for the writer to do
  std::condition_variable idle;  // an attempt ended
  std::string wanted;
  std::optional<std::string> onDisk;
  bool saved;       // the file holds `wanted`
  bool attemptNow;  // `wanted` changed, or the end asks for a last try: no pause
  bool busy = false;
  bool failing = false;
  std::string lastProblem;
  std::chrono::milliseconds pause;
  Clock::time_point nextRetry = {};
  std::optional<std::string> leftAlone;
  bool stopping = false;
  bool abandoned = false;  // finish() gave up waiting: the owner may be gone, tell it nothing

  bool due(Clock::time_point now) const {
    return !saved && !leftAlone && (attemptNow || now >= nextRetry);
  }
  // No attempt in flight and none waiting to start.
  bool settled() const { return !busy && !(attemptNow && !saved && !leftAlone); }
};

FileSaver::FileSaver(std::filesystem::path file, std::string content, bool onDisk,
                     FailureReport report, FileSaverOptions options)
    : synchronous_(options.synchronous),
      finishWait_(options.finishWait),
      state_(std::make_shared<State>(std::move(file), std::move(content), onDisk, std::move(report),
                                     options)) {
  if (synchronous_) {
    std::unique_lock lock(state_->mutex);
    if (state_->due(Clock::now())) attempt(*state_, lock);
  } else {
    writer_ = std::thread(run, state_);
  }
}

FileSaver::~FileSaver() { finish(); }

void FileSaver::save(std::string content) {
  if (finished_) return;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (content == s.wanted) return;
  s.wanted = std::move(content);
  // Changed back to what the file holds: nothing to write, though a save in flight of the
  // other content will make it differ again (and the writer then goes on).
  s.saved = s.onDisk == s.wanted;
  s.attemptNow = !s.saved;
  if (!s.attemptNow || s.leftAlone) return;
  if (synchronous_) {
    attempt(s, lock);
  } else {
    s.wake.notify_one();
  }
}

void FileSaver::retryIfDue() {
  if (!synchronous_ || finished_) return;
  std::unique_lock lock(state_->mutex);
  if (state_->due(Clock::now())) attempt(*state_, lock);
}

void FileSaver::leaveFileAlone(std::string reason) {
  std::lock_guard lock(state_->mutex);
  state_->leftAlone = std::move(reason);
}

void FileSaver::saveAgain() {
  if (finished_) return;
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.onDisk.reset();
    s.saved = false;
    s.attemptNow = true;
  }
  if (!synchronous_) s.wake.notify_one();
}

bool FileSaver::saved() const {
  std::lock_guard lock(state_->mutex);
  return state_->saved;
}

void FileSaver::waitIdle() {
  if (synchronous_) return;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.idle.wait(lock, [&] { return s.settled(); });
}

std::optional<UnsavedContent> FileSaver::finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  bool gaveUp = false;
  if (synchronous_) {
    if (!s.saved && !s.leftAlone) attempt(s, lock);
  } else {
    const auto deadline = Clock::now() + finishWait_;
    for (bool retried = false;;) {
      if (!s.idle.wait_until(lock, deadline, [&] { return s.settled(); })) {
        gaveUp = true;
        break;
      }
      if (s.saved || s.leftAlone || retried) break;
      // A failed save is tried once more now, whatever its pause.
      retried = true;
      s.attemptNow = true;
      s.wake.notify_one();
    }
    s.stopping = true;
    s.abandoned = gaveUp;
    s.wake.notify_one();
  }

  std::optional<UnsavedContent> unsaved;
  if (!s.saved) {
    std::string problem = s.leftAlone ? *s.leftAlone : s.lastProblem;
    if (gaveUp) {
      problem = "the disk had not finished the save after " + durationText(finishWait_);
    }
    unsaved = UnsavedContent{s.wanted, s.onDisk, std::move(problem)};
  }
  lock.unlock();
  if (writer_.joinable()) {
    // A writer stuck on the disk is left to it; the process's end takes it away.
    if (gaveUp) {
      writer_.detach();
    } else {
      writer_.join();
    }
  }
  return unsaved;
}

// Called with the lock held; releases it for the disk.
void FileSaver::attempt(State& s, std::unique_lock<std::mutex>& lock) {
  const std::string content = s.wanted;
  s.attemptNow = false;
  s.busy = true;
  lock.unlock();
  const DurableWriteResult result = writeFileDurably(s.ops, s.file, content, s.mode);
  lock.lock();
  s.busy = false;
  if (s.abandoned) return;
  if (result.replaced) {
    s.onDisk = content;
    // Unless saveAgain() came in the meantime: the file may have gone after this save.
    s.saved = s.wanted == content && !s.attemptNow;
  }
  if (result.ok()) {
    s.failing = false;
    s.lastProblem.clear();
    s.pause = s.retry.first;
  } else {
    s.lastProblem = result.problem;
    if (!s.failing && s.report) s.report(result);
    s.failing = true;
    if (!result.replaced) {
      s.nextRetry = Clock::now() + s.pause;
      s.pause = std::min(s.pause * 2, s.retry.longest);
    }
  }
  s.idle.notify_all();
  if (result.ok() && s.savedHook) {
    // Unlocked: the owner may ask the saver, or another one, what it holds.
    lock.unlock();
    s.savedHook();
    lock.lock();
  }
}

void FileSaver::run(std::shared_ptr<State> state) {
  State& s = *state;
  std::unique_lock lock(s.mutex);
  for (;;) {
    // Once stopping, only the end's own last try is made.
    if (s.due(Clock::now()) && (!s.stopping || s.attemptNow)) {
      attempt(s, lock);
      if (s.abandoned) return;
      continue;
    }
    if (s.stopping) return;
    if (!s.saved && !s.leftAlone) {
      s.wake.wait_until(lock, s.nextRetry);
    } else {
      s.wake.wait(lock);
    }
  }
}

}  // namespace ro
