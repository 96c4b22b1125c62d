/*
 * Sends runs and fetches the board as a chain of callbacks. submitRun() asks for a digest,
 * digested() files the replay in the outbox under it, and pump() starts the next exchange if none
 * is out; answered() settles that exchange and pumps again. inFlight_ keeps exchanges single, and
 * the extern "C" functions at the end pass the page's calls to the instance in `live`.
 */
#include "ro/web/web_online.h"

#include <emscripten.h>

#include <limits>
#include <utility>

#include "js_calls.h"
#include "ro/stderr_line.h"

namespace ro::web {

namespace {

// The page's answers come to the one leaderboard of the page.
WebOnlineLeaderboard* live = nullptr;

std::string entryName(std::string_view hex) {
  return std::string(kOutboxFolder) + "/" + std::string(hex) + ".replay";
}

}  // namespace

WebOnlineLeaderboard::WebOnlineLeaderboard(WebShelf& shelf, WebOnlineOptions options)
    : shelf_(shelf), options_(std::move(options)) {
  options_.serverUrl = bridge::serverBase(options_.serverUrl);
  live = this;
  pump();
}

WebOnlineLeaderboard::~WebOnlineLeaderboard() {
  // A replacement may be built before this one is destroyed and already hold `live`; clearing it
  // unchecked would cut the new one off.
  if (live == this) live = nullptr;
}

void WebOnlineLeaderboard::submitRun(std::string replay) {
  const int request = nextRequest_++;
  // The bytes are handed over before the move below empties `replay`; the digest comes in a later
  // call, when the entry is in place.
  ro_web_sha256(request, replay.data(), static_cast<int>(replay.size()));
  digesting_.emplace(request, std::move(replay));
}

void WebOnlineLeaderboard::digested(int request, std::string_view hex) {
  const auto it = digesting_.find(request);
  if (it == digesting_.end()) return;
  const std::string replay = std::move(it->second);
  digesting_.erase(it);
  const std::string name = entryName(hex);
  // Kept before it goes anywhere. A storage that refuses it keeps it for the page's life (the
  // shelf says so once); it is sent all the same.
  shelf_.write(name, replay);
  sendDue_ = true;  // a new run is worth a try at once
  // The next failure starts the pauses over; a pause already running is not cut short.
  retry_ = std::chrono::milliseconds(0);
  pump();
}

void WebOnlineLeaderboard::refresh() {
  refreshAsked_ = true;
  pump();
}

void WebOnlineLeaderboard::wake() {
  waking_ = false;
  sendDue_ = true;
  pump();
}

void WebOnlineLeaderboard::fetch(Exchange kind, const std::string& path, const char* body) {
  exchange_ = kind;
  inFlight_ = nextRequest_++;
  ro_web_fetch(inFlight_, (options_.serverUrl + path).c_str(), body);
}

void WebOnlineLeaderboard::pump() {
  if (inFlight_ != 0) return;
  // Ends with a run sent or the outbox empty. Names sort by digest, so runs do not leave in order
  // of age.
  while (sendDue_) {
    const auto pending = shelf_.names(kOutboxFolder);
    if (pending.empty()) {
      sendDue_ = false;
      retry_ = std::chrono::milliseconds(0);
      break;
    }
    const auto replay = shelf_.read(pending.front(), std::numeric_limits<std::size_t>::max());
    if (!replay || replay->empty()) {
      shelf_.remove(pending.front());  // holds no run to send
      continue;
    }
    entry_ = pending.front();
    const std::string body =
        bridge::runRequestBody(options_.identity, options_.playerName, *replay);
    fetch(Exchange::kRun, std::string(bridge::kRunsPath), body.c_str());
    return;
  }
  // Reached when no run is due: the outbox is empty or a retry pause is on, so an unsent run does
  // not hold up the board. Several refresh() calls made meanwhile share one fetch.
  if (refreshAsked_) {
    refreshAsked_ = false;
    fetch(Exchange::kTop, bridge::topPath(options_.leaderboardId), nullptr);
  }
}

void WebOnlineLeaderboard::failedToSend() {
  sendDue_ = false;
  retry_ = bridge::nextRetryPause(retry_, options_.firstRetry, options_.longestRetry);
  // One timer at a time: if a new run was tried and failed during a pause, the wake() already
  // coming covers it.
  if (!waking_) {
    waking_ = true;
    ro_web_wake_after(static_cast<int>(retry_.count()));
  }
}

void WebOnlineLeaderboard::answered(int request, int status, std::string body) {
  // Drops an answer that is not for the exchange now out; the zero test keeps a request of 0 from
  // matching the idle state.
  if (request != inFlight_ || inFlight_ == 0) return;
  inFlight_ = 0;
  const Exchange exchange = std::exchange(exchange_, Exchange::kNone);
  bridge::HttpReply reply{status, std::move(body)};
  switch (exchange) {
    case Exchange::kRun:
      // The entry stays in the outbox for the next try.
      if (bridge::worthRetrying(status)) {
        failedToSend();
        break;
      }
      if (status != 200) {
        writeStderrLine("the leaderboard refused a run: " + bridge::refusalReason(reply));
      }
      shelf_.remove(entry_);  // answered for: sending it again would be answered the same
      break;
    case Exchange::kTop:
      if (status == 200) {
        top_ = std::move(reply);
        fetch(Exchange::kAround, bridge::aroundPath(options_.leaderboardId, options_.identity.id),
              nullptr);
        // The second half is now out, with top_ held until it is answered; the board changes only
        // then.
        return;
      }
      board_.reset();
      if (options_.boardChanged) options_.boardChanged();
      break;
    case Exchange::kAround:
      board_ = bridge::boardFrom(top_, reply, options_.identity.id);
      top_ = {};
      if (options_.boardChanged) options_.boardChanged();
      break;
    case Exchange::kNone:
      break;
  }
  // After a settled run sendDue_ is still set, so the next entry follows at once.
  pump();
}

}  // namespace ro::web

// What the page calls when a digest, an answer or a pause has come (js/ro_web.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void ro_web_online_digested(int request, const char* hex) {
  if (ro::web::live) ro::web::live->digested(request, hex);
}

// The size is passed along so that a body with a NUL in it arrives whole.
EMSCRIPTEN_KEEPALIVE void ro_web_online_answered(int request, int status, const char* body,
                                                 int size) {
  if (ro::web::live) {
    ro::web::live->answered(request, status, std::string(body, static_cast<std::size_t>(size)));
  }
}

EMSCRIPTEN_KEEPALIVE void ro_web_online_wake() {
  if (ro::web::live) ro::web::live->wake();
}
}
