/*
 * Builds what a client sends to the leaderboard server and judges what comes back, without
 * touching the network or keeping state between calls. For a run, unsendableRun() is asked before
 * runRequestBody(), and runAnswer() sorts the reply's status, with refusalReason() and
 * nextRetryPause() serving refusals and retries. For the board, topPath() and aroundPath() give
 * two requests whose replies boardFrom() joins. Replies are parsed without exceptions and their
 * types checked, so a malformed one leads to an empty result or a fallback.
 */
#include "ro/bridge/online_protocol.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ro/kept_files.h"
#include "ro/utf8.h"

namespace ro::bridge {

namespace {

// All or nothing: one entry without a whole-number rank and total and a string name discards the
// list, so half a board is not passed off as the whole.
std::optional<std::vector<OnlineEntry>> entriesOf(const HttpReply& reply, std::string_view you) {
  if (reply.status != 200) return std::nullopt;
  // With exceptions off, text that is not JSON parses to a discarded value, which is_object()
  // below rejects.
  const auto json = nlohmann::json::parse(reply.body, nullptr, false);
  if (!json.is_object() || !json.contains("entries") || !json["entries"].is_array()) {
    return std::nullopt;
  }
  std::vector<OnlineEntry> entries;
  for (const auto& e : json["entries"]) {
    // value() gives null for an absent key and null fails the type test, so the plain lookups
    // further down find their keys present.
    if (!e.is_object() || !e.value("rank", nlohmann::json()).is_number_integer() ||
        !e.value("name", nlohmann::json()).is_string() ||
        !e.value("total", nlohmann::json()).is_number_integer()) {
      return std::nullopt;
    }
    // A "player" that is not a string is nobody: the server's answer may hold anything.
    const auto player = e.find("player");
    const bool isYou =
        player != e.end() && player->is_string() && player->get<std::string>() == you;
    entries.push_back({.rank = e["rank"].get<std::int64_t>(),
                       .name = e["name"].get<std::string>(),
                       .total = e["total"].get<std::int64_t>(),
                       .you = isYou});
  }
  return entries;
}

// The host of "scheme://[user@]host[:port][/…]", brackets kept for an IPv6 address.
std::string_view hostOf(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // The last @ ends the user part, so "localhost@other:80" gives the host "other" and is not taken
  // for this machine.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // Colons inside an IPv6 address are no port separators: "[::1]:8080" gives "[::1]". Without a
  // closing bracket the whole text is returned, which matches no loopback name.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return authority;
    const std::string_view after = authority.substr(close + 1);
    // Anything but a port after the brackets makes it no address of ours.
    return after.empty() || after.starts_with(':') ? authority.substr(0, close + 1) : authority;
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

ServerAddress classifyServerUrl(std::string_view url) {
  if (url.starts_with("https://")) return ServerAddress::kSecure;
  if (!url.starts_with("http://")) return ServerAddress::kNotHttp;
  const std::string_view host = hostOf(url);
  // The match is exact and case-sensitive, so a longer name that merely begins with "localhost"
  // counts as elsewhere.
  const bool loopback = host == "localhost" || host == "127.0.0.1" || host == "[::1]";
  return loopback ? ServerAddress::kPlainLoopback : ServerAddress::kPlainElsewhere;
}

std::string serverBase(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

std::string urlEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Read as unsigned so that the shift below gives an index from 0 to 15 for bytes above 0x7f too;
  // the bytes C3 A9 become "%C3%A9".
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xf];
    }
  }
  return encoded;
}

std::string runRequestBody(const PlayerIdentity& identity, std::string_view name,
                           std::string_view replay) {
  // The keys in the order the README gives, for whoever reads a capture.
  nlohmann::ordered_json body;
  body["player"] = identity.id;
  body["secret"] = identity.secret;
  body["name"] = name;
  body["replay"] = replay;
  // An indent of -1 writes the body on one line, and the replace handler puts U+FFFD for bad bytes
  // where the default would throw.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool worthRetrying(int status) {
  return status == 0 || status == 408 || status == 429 || status >= 500;
}

// What is neither worth retrying nor in the 200s is a refusal, redirects included: 503 is tried
// later, 201 is accepted, 302 and 422 are refused.
RunAnswer runAnswer(int status) {
  if (worthRetrying(status)) return RunAnswer::kTryLater;
  if (status >= 200 && status < 300) return RunAnswer::kAccepted;
  return RunAnswer::kRefused;
}

std::optional<std::string> unsendableRun(std::string_view replay) {
  if (replay.empty()) return "is empty";
  if (replay.size() > kKeptFileMaxBytes) {
    return "is " + std::to_string(replay.size()) + " bytes, more than the " +
           std::to_string(kKeptFileMaxBytes) + " a replay may hold";
  }
  if (const auto bad = firstBadUtf8(replay)) {
    return "is not UTF-8 text (byte " + std::to_string(*bad + 1) + ")";
  }
  return std::nullopt;
}

std::string refusalReason(const HttpReply& reply) {
  const auto json = nlohmann::json::parse(reply.body, nullptr, false);
  if (json.is_object() && json.contains("reason") && json["reason"].is_string()) {
    return json["reason"].get<std::string>();
  }
  return "status " + std::to_string(reply.status);
}

std::chrono::milliseconds nextRetryPause(std::chrono::milliseconds last,
                                         std::chrono::milliseconds first,
                                         std::chrono::milliseconds longest) {
  // A last pause of zero means there was none yet. With a first of 1 s and a longest of 5 s the
  // pauses run 1, 2, 4, 5, 5 seconds; the first itself is not capped.
  return last.count() == 0 ? first : std::min(longest, last * 2);
}

std::string topPath(std::string_view leaderboardId) {
  return "/v1/leaderboards/" + urlEncoded(leaderboardId) + "?limit=10";
}

std::string aroundPath(std::string_view leaderboardId, std::string_view playerId) {
  return "/v1/leaderboards/" + urlEncoded(leaderboardId) + "?around=" + urlEncoded(playerId) +
         "&limit=5";
}

std::optional<OnlineBoard> boardFrom(const HttpReply& top, const HttpReply& around,
                                     std::string_view playerId) {
  auto entries = entriesOf(top, playerId);
  if (!entries) return std::nullopt;
  OnlineBoard board{.top = std::move(*entries), .around = {}, .players = 0};
  // entriesOf() has already shown this body to be an object, so contains() can be asked at once. A
  // count that is missing or not a whole number stays 0.
  const auto json = nlohmann::json::parse(top.body, nullptr, false);
  if (json.contains("players") && json["players"].is_number_integer()) {
    board.players = json["players"].get<std::int64_t>();
  }
  if (auto near = entriesOf(around, playerId)) board.around = std::move(*near);
  return board;
}

}  // namespace ro::bridge
