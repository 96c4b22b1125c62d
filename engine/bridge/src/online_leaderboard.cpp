#include "ro/bridge/online_leaderboard.h"

#include <nlohmann/json.hpp>

#include "ro/stderr_line.h"

namespace ro::bridge {

namespace {

using Clock = std::chrono::steady_clock;

// The request keeps its keys in the order the README gives, for whoever reads a capture.
std::string runBody(const OnlineLeaderboardOptions& options, const std::string& replay) {
  nlohmann::ordered_json body;
  body["player"] = options.identity.id;
  body["secret"] = options.identity.secret;
  body["name"] = options.playerName;
  body["replay"] = replay;
  return body.dump();
}

std::optional<std::vector<OnlineEntry>> entriesOf(const HttpReply& reply, const std::string& you) {
  if (reply.status != 200) return std::nullopt;
  const auto json = nlohmann::json::parse(reply.body, nullptr, false);
  if (!json.is_object() || !json.contains("entries") || !json["entries"].is_array()) {
    return std::nullopt;
  }
  std::vector<OnlineEntry> entries;
  for (const auto& e : json["entries"]) {
    if (!e.is_object() || !e.value("rank", nlohmann::json()).is_number_integer() ||
        !e.value("name", nlohmann::json()).is_string() ||
        !e.value("total", nlohmann::json()).is_number_integer()) {
      return std::nullopt;
    }
    entries.push_back({.rank = e["rank"].get<std::int64_t>(),
                       .name = e["name"].get<std::string>(),
                       .total = e["total"].get<std::int64_t>(),
                       .you = e.value("player", "") == you});
  }
  return entries;
}

// Why the server refused, for the one line about it.
std::string reasonOf(const HttpReply& reply) {
  const auto json = nlohmann::json::parse(reply.body, nullptr, false);
  if (json.is_object() && json.contains("reason") && json["reason"].is_string()) {
    return json["reason"].get<std::string>();
  }
  return "status " + std::to_string(reply.status);
}

// Where no HTTP can be had: every exchange goes unanswered, so runs wait in the outbox.
class NoAnswer final : public LeaderboardTransport {
 public:
  HttpReply get(const std::string&) override { return {}; }
  HttpReply postJson(const std::string&, const std::string&) override { return {}; }
  void cancel() override {}
};

bool worthRetrying(int status) {
  return status == 0 || status == 408 || status == 429 || status >= 500;
}

}  // namespace

OnlineLeaderboard::OnlineLeaderboard(OnlineLeaderboardOptions options)
    : options_(std::move(options)),
      outbox_(options_.ops ? *options_.ops : posixFileOps(), options_.dataDir) {
  if (!options_.ops) options_.ops = &posixFileOps();
  if (!options_.transport) options_.transport = makeCurlTransport();
  if (!options_.transport) options_.transport = std::make_unique<NoAnswer>();
  if (!options_.sink) options_.sink = [](std::string_view line) { writeStderrLine(line); };
  while (!options_.serverUrl.empty() && options_.serverUrl.back() == '/') {
    options_.serverUrl.pop_back();
  }
  waiting_ = outbox_.pending().size();
  keeper_ = std::thread([this] { keep(); });
  sender_ = std::thread([this] { run(); });
}

OnlineLeaderboard::~OnlineLeaderboard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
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

bool OnlineLeaderboard::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] {
    return !busy_ && !sendNow_ && incoming_.empty() && keeping_ == 0 && !refreshAsked_ &&
           waiting_ == 0;
  });
}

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
    if (waiting_ > 0) {
      wake_.wait_until(lock, nextTry, ready);
    } else {
      wake_.wait(lock, ready);
    }
    if (stopping_) return;
    busy_ = true;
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
      retry_ =
          retry_.count() == 0 ? options_.firstRetry : std::min(options_.longestRetry, retry_ * 2);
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
    const HttpReply reply =
        options_.transport->postJson(url("/v1/runs"), runBody(options_, *replay));
    if (worthRetrying(reply.status)) return false;
    if (reply.status != 200) {
      // Refused for good (the run does not verify, another player's run …): sending it again
      // would be refused again.
      options_.sink("the leaderboard refused a run: " + reasonOf(reply));
    }
    outbox_.remove(entry);
  }
  return true;
}

void OnlineLeaderboard::fetchBoard() {
  const std::string board = url("/v1/leaderboards/" + urlEncoded(options_.leaderboardId));
  const HttpReply top = options_.transport->get(board + "?limit=10");
  std::optional<OnlineBoard> fetched;
  if (auto entries = entriesOf(top, options_.identity.id)) {
    fetched = OnlineBoard{.top = std::move(*entries), .around = {}, .players = 0};
    const auto json = nlohmann::json::parse(top.body, nullptr, false);
    if (json.contains("players") && json["players"].is_number_integer()) {
      fetched->players = json["players"].get<std::int64_t>();
    }
    // 404: this player has no verified run on the board yet.
    const HttpReply around =
        options_.transport->get(board + "?around=" + options_.identity.id + "&limit=5");
    if (auto near = entriesOf(around, options_.identity.id)) fetched->around = std::move(*near);
  }
  std::lock_guard lock(mutex_);
  board_ = std::move(fetched);
}

}  // namespace ro::bridge
