// The one HTTP exchange the online leaderboard makes at a time, behind an interface: curl on
// the desktop, the browser's fetch in the web build, a script in the tests. Calls block, so
// they are only ever made on the online leaderboard's own thread.
#pragma once

#include <memory>
#include <string>

#include "ro/bridge/online_protocol.h"

namespace ro::bridge {

class LeaderboardTransport {
 public:
  virtual ~LeaderboardTransport() = default;
  virtual HttpReply get(const std::string& url) = 0;
  virtual HttpReply postJson(const std::string& url, const std::string& body) = 0;
  // From another thread: the exchange in flight, and any later one, end at once with no answer.
  virtual void cancel() = 0;
};

// libcurl, with short timeouts (a few seconds to connect, fifteen for the whole exchange) and
// the system's certificates for https. Nothing when libcurl (libcurl.so.4) is not installed.
std::unique_ptr<LeaderboardTransport> makeCurlTransport();

}  // namespace ro::bridge
