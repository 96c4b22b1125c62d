// A run the leaderboard refused is never deleted: it moves from "outbox/" to "outbox/refused/"
// under its own name, with "<name>.reason" beside it saying what the server answered. Moved back
// into "outbox/", it is sent again at the next start (docs/file-formats.md), for when a later
// server or game can take it. Both clients keep the reason in this one form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ro/bridge/online_protocol.h"
#include "ro/kept_files.h"

namespace ro::bridge {

inline constexpr std::string_view kRefusedFolder = kRefusedRuns.folder;
inline constexpr std::string_view kRefusalSuffix = ".reason";

struct RunRefusal {
  int status = 0;      // the HTTP status
  std::string reason;  // the server's own words, or "status N" when it gave none
  bool operator==(const RunRefusal&) const = default;
};

RunRefusal refusalOf(const HttpReply& reply);

// "status=409\nreason=…\n": the reason printable ASCII (ro/progress_format.h's printableLine)
// and at most a few hundred bytes, so any text the server sends is safe to show and to keep.
std::string refusalText(const RunRefusal& refusal);
// Lines in any order, CRLF, a byte-order mark and unknown keys allowed; nothing without a status.
std::optional<RunRefusal> parseRefusal(std::string_view text);

// "outbox/refused/<name>.reason" for the entry "<name>.replay".
std::string refusalFileName(std::string_view entry);

}  // namespace ro::bridge
