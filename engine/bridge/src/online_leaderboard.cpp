/*
 * Keeps replays on disk and sends them to a leaderboard server without making the caller wait for
 * either. submitRun queues a run in memory, the keeper thread (keep) moves it into the outbox, and
 * the sender thread (run) posts what the outbox holds and fetches the board when refresh has asked
 * for it. Flags, counts and the board are shared under mutex_, which both threads release while
 * they save, send or fetch. An entry leaves the outbox only once its answer is final or it cannot
 * be read, so unsent runs go again later, even after a restart.
 */
#include "ro/bridge/online_leaderboard.h"

#include <utility>

#include "ro/stderr_line.h"

namespace ro::bridge {

namespace {

using Clock = std::chrono::steady_clock;

// Where no HTTP can be had: every exchange goes unanswered, so runs wait in the outbox.
class NoAnswer final : public LeaderboardTransport {
 public:
  // Status 0 is what worthRetrying takes for no answer.
  HttpReply get(const std::string&) override { return {}; }
  HttpReply postJson(const std::string&, const std::string&) override { return {}; }
  void cancel() override {}
};

}  // namespace

OnlineLeaderboard::OnlineLeaderboard(OnlineLeaderboardOptions options)
    : options_(std::move(options)),
      outbox_(options_.ops ? *options_.ops : posixFileOps(), options_.dataDir) {
  if (!options_.transport) options_.transport = makeCurlTransport();
  if (!options_.transport) options_.transport = std::make_unique<NoAnswer>();
  if (!options_.sink) options_.sink = [](std::string_view line) { writeStderrLine(line); };
  options_.serverUrl = serverBase(options_.serverUrl);
  waiting_ = outbox_.pending().size();
  keeper_ = std::thread([this] { keep(); });
  sender_ = std::thread([this] { run(); });
}

OnlineLeaderboard::~OnlineLeaderboard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Before the joins, because the sender may be in the middle of a request.
  options_.transport->cancel();
  wake_.notify_all();
  kept_.notify_all();
  keeper_.join();  // after every run handed over is in the outbox
  sender_.join();
}

void OnlineLeaderboard::submitRun(std::string replay) {
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(replay));
    // The next failure starts again from firstRetry instead of the longer pause that earlier
    // failures had built up.
    retry_ = std::chrono::milliseconds(0);
  }
  kept_.notify_all();
}

void OnlineLeaderboard::refresh() {
  {
    std::lock_guard lock(mutex_);
    refreshAsked_ = true;
  }
  wake_.notify_all();
}

std::optional<OnlineBoard> OnlineLeaderboard::board() const {
  std::lock_guard lock(mutex_);
  return board_;
}

std::size_t OnlineLeaderboard::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_ + incoming_.size();
}

// True only when nothing is queued, being saved, waiting or asked for; with a run in the outbox
// and no server to take it, this gives false after `limit`.
bool OnlineLeaderboard::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] {
    return !busy_ && !sendNow_ && incoming_.empty() && keeping_ == 0 && !refreshAsked_ &&
           waiting_ == 0;
  });
}

// Waits for the disk only, not for the server; a run the outbox could not keep also counts as
// done.
void OnlineLeaderboard::finishSaving() {
  std::unique_lock lock(mutex_);
  kept_.wait(lock, [this] { return incoming_.empty() && keeping_ == 0; });
}

std::string OnlineLeaderboard::url(const std::string& path) const {
  return options_.serverUrl + path;
}

void OnlineLeaderboard::keep() {
  std::unique_lock lock(mutex_);
  for (;;) {
    kept_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
    if (incoming_.empty()) return;  // stopping, and every run is kept
    const std::string replay = std::move(incoming_.front());
    incoming_.pop_front();
    // Counts the run that has left incoming_ but is not in the outbox yet, so finishSaving cannot
    // return too early.
    ++keeping_;
    lock.unlock();
    std::string problem;
    const bool added = outbox_.add(replay, &problem);
    if (!added) options_.sink("the outbox could not keep a run: " + problem);
    lock.lock();
    --keeping_;
    if (added) {
      ++waiting_;
      sendNow_ = true;  // a new run is worth a try at once
    }
    wake_.notify_all();
    kept_.notify_all();
  }
}

void OnlineLeaderboard::run() {
  std::unique_lock lock(mutex_);
  auto nextTry = Clock::now();
  for (;;) {
    busy_ = false;
    idle_.notify_all();
    auto ready = [&] { return stopping_ || sendNow_ || refreshAsked_; };
    // Waiting runs give the sleep an end at nextTry; with an empty outbox only a flag can end it.
    if (waiting_ > 0) {
      wake_.wait_until(lock, nextTry, ready);
    } else {
      wake_.wait(lock, ready);
    }
    if (stopping_) return;
    busy_ = true;
    // Cleared before the lock is released, so that a run or refresh arriving during the pass
    // raises its flag again and gets another pass.
    sendNow_ = false;
    const bool fetch = std::exchange(refreshAsked_, false);
    lock.unlock();

    const bool emptied = sendPending();
    if (fetch) fetchBoard();

    lock.lock();
    waiting_ = outbox_.pending().size();
    if (emptied) {
      retry_ = std::chrono::milliseconds(0);
    } else {
      retry_ = nextRetryPause(retry_, options_.firstRetry, options_.longestRetry);
      nextTry = Clock::now() + retry_;
    }
  }
}

bool OnlineLeaderboard::sendPending() {
  for (const std::string& entry : outbox_.pending()) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
    }
    const auto replay = outbox_.read(entry);
    if (!replay) {
      outbox_.remove(entry);  // an empty or unreadable entry holds no run to send
      continue;
    }
    const HttpReply reply = options_.transport->postJson(
        url(std::string(kRunsPath)),
        runRequestBody(options_.identity, options_.playerName, *replay));
    // One unanswered post ends the pass: this entry and those after it stay for the next one.
    if (worthRetrying(reply.status)) return false;
    if (reply.status != 200) {
      // Refused for good (the run does not verify, another player's run …): sending it again
      // would be refused again.
      options_.sink("the leaderboard refused a run: " + refusalReason(reply));
    }
    outbox_.remove(entry);
  }
  return true;
}

void OnlineLeaderboard::fetchBoard() {
  const std::string& you = options_.identity.id;
  const HttpReply top = options_.transport->get(url(topPath(options_.leaderboardId)));
  // The neighbourhood only beside a top: a board without its top is not shown at all.
  const HttpReply around =
      top.status == 200 ? options_.transport->get(url(aroundPath(options_.leaderboardId, you)))
                        : HttpReply{};
  std::optional<OnlineBoard> fetched = boardFrom(top, around, you);
  std::lock_guard lock(mutex_);
  // A failed fetch clears the earlier board too.
  board_ = std::move(fetched);
}

}  // namespace ro::bridge
