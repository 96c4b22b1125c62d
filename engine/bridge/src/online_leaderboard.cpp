/*
 * Sends runs to the server and fetches its board on one background thread, so that submitting and
 * drawing do not wait for an exchange. A run goes into the outbox first; the outbox then calls
 * back to wake the sender, which posts what is pending and fetches the board if a refresh was
 * asked. mutex_ guards the flags, the retry pause, the count of waiting runs and the fetched
 * board, and is released during exchanges.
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
  HttpReply get(const std::string&) override { return {}; }
  HttpReply postJson(const std::string&, const std::string&) override { return {}; }
  void cancel() override {}
};

FileOps& opsOf(const OnlineLeaderboardOptions& options) {
  return options.ops ? *options.ops : posixFileOps();
}

// The transport is never null after this, so the sender and the destructor use it without a test.
OnlineLeaderboardOptions withDefaults(OnlineLeaderboardOptions options) {
  if (!options.sink) options.sink = [](std::string_view line) { writeStderrLine(line); };
  if (!options.transport) options.transport = makeCurlTransport();
  if (!options.transport) options.transport = std::make_unique<NoAnswer>();
  options.serverUrl = serverBase(options.serverUrl);
  return options;
}

}  // namespace

OnlineLeaderboard::OnlineLeaderboard(OnlineLeaderboardOptions options)
    : options_(withDefaults(std::move(options))),
      player_(options_.dataDir,
              {.ops = &opsOf(options_), .sink = options_.sink, .saved = [this] { wakeSender(); }}),
      outbox_(opsOf(options_), options_.dataDir,
              {.sink = options_.sink, .kept = [this] { wakeSender(); }}) {
  // The name is settled before the thread starts, so the sender can read it without the lock.
  if (player_.identity()) {
    ShownName shown = shownPlayerName(options_.playerName, *player_.identity());
    if (shown.problem) options_.sink(*shown.problem);
    options_.playerName = std::move(shown.name);
  }
  // Runs left from an earlier session count from the start: the first round finds its retry time
  // already reached and sends them without a wake.
  waiting_ = outbox_.pending().size();
  sender_ = std::thread([this] { run(); });
}

// The order matters: the flag is set under the lock so the sender cannot miss it on its way to
// sleep, and the transport is cancelled before the join because an exchange may be under way.
// Saving is finished last, when the sender no longer uses the outbox.
OnlineLeaderboard::~OnlineLeaderboard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  options_.transport->cancel();
  wake_.notify_all();
  sender_.join();
  finishSaving();
}

void OnlineLeaderboard::wakeSender() {
  {
    std::lock_guard lock(mutex_);
    sendNow_ = true;  // a new run, or the id now on the disk, is worth a try at once
    retry_ = std::chrono::milliseconds(0);
  }
  wake_.notify_all();
}

void OnlineLeaderboard::submitRun(std::string replay) { outbox_.add(replay); }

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

// Adds runs not yet written to the sender's latest count: 2 pending and 1 unsaved give 3. That
// count is renewed after each round, so it can lag behind the outbox.
std::size_t OnlineLeaderboard::waiting() const {
  const std::size_t unsaved = outbox_.unsaved();
  std::lock_guard lock(mutex_);
  return waiting_ + unsaved;
}

// The state is checked before the deadline, so a limit of zero can still give true. Runs that
// cannot be sent keep it from being idle, and then it returns false at the limit.
bool OnlineLeaderboard::waitUntilIdle(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // The outbox's writers are asked outside the sender's lock, which their news takes.
    const bool allKept = outbox_.unsaved() == 0;
    std::unique_lock lock(mutex_);
    auto idle = [this] { return !busy_ && !sendNow_ && !refreshAsked_ && waiting_ == 0; };
    if (allKept && idle()) return true;
    if (Clock::now() >= deadline) return false;
    idle_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(10)), idle);
  }
}

void OnlineLeaderboard::finishSaving() {
  outbox_.finishSaving();
  player_.finishSaving();
}

void OnlineLeaderboard::saveAgain() {
  player_.saveAgain();
  outbox_.saveAgain();
}

std::string OnlineLeaderboard::url(const std::string& path) const {
  return options_.serverUrl + path;
}

void OnlineLeaderboard::run() {
  std::unique_lock lock(mutex_);
  auto nextTry = Clock::now();
  for (;;) {
    busy_ = false;
    idle_.notify_all();
    auto ready = [&] { return stopping_ || sendNow_ || refreshAsked_; };
    // While the id is not on the disk, only its save (or a new run) wakes the sender.
    if (waiting_ > 0 && canSend()) {
      // Reaching nextTry without any flag set also starts a round: that is the retry. A refresh
      // asked during the pause tries the runs early too.
      wake_.wait_until(lock, nextTry, ready);
    } else {
      wake_.wait(lock, ready);
    }
    if (stopping_) return;
    busy_ = true;
    // Cleared before the lock is released, so a wake that comes during the exchanges starts
    // another round instead of being lost.
    sendNow_ = false;
    const bool fetch = std::exchange(refreshAsked_, false);
    lock.unlock();

    // With canSend() false nothing was tried, so it counts as emptied and sets no retry pause.
    const bool emptied = !canSend() || sendPending();
    if (fetch) fetchBoard();
    const std::size_t waiting = outbox_.pending().size();

    lock.lock();
    waiting_ = waiting;
    if (emptied) {
      retry_ = std::chrono::milliseconds(0);
    } else {
      retry_ = nextRetryPause(retry_, options_.firstRetry, options_.longestRetry);
      nextTry = Clock::now() + retry_;
    }
  }
}

// Relies on canSend() having held, as the identity is read without a test. It stops at the first
// run to be tried later: if that is the second of three, the first is done and the other two wait
// for the next round. A refused run does not hold up those behind it.
bool OnlineLeaderboard::sendPending() {
  const PlayerIdentity& identity = *player_.identity();
  for (const std::string& entry : outbox_.pending()) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
    }
    const auto replay = outbox_.read(entry);
    if (!replay) continue;  // gone, or kept aside with its line
    const HttpReply reply = options_.transport->postJson(
        url(std::string(kRunsPath)), runRequestBody(identity, options_.playerName, *replay));
    switch (runAnswer(reply.status)) {
      case RunAnswer::kTryLater:
        return false;
      case RunAnswer::kAccepted:
        outbox_.sent(entry);
        break;
      case RunAnswer::kRefused:
        outbox_.refused(entry, refusalOf(reply));
        break;
    }
  }
  return true;
}

void OnlineLeaderboard::fetchBoard() {
  if (!player_.identity()) {
    std::lock_guard lock(mutex_);
    board_.reset();
    return;
  }
  const std::string& you = player_.identity()->id;
  const HttpReply top = options_.transport->get(url(topPath(options_.leaderboardId)));
  // The neighbourhood only beside a top: a board without its top is not shown at all.
  const HttpReply around =
      top.status == 200 ? options_.transport->get(url(aroundPath(options_.leaderboardId, you)))
                        : HttpReply{};
  std::optional<OnlineBoard> fetched = boardFrom(top, around, you);
  std::lock_guard lock(mutex_);
  // An empty result replaces the old board too, and the overlay then draws the local rows.
  board_ = std::move(fetched);
}

}  // namespace ro::bridge
