// How the server talks to its verification workers over a pair of pipes: each message is its
// length in decimal, a newline and that many bytes. A replay goes one way, its verdict as one
// JSON object the other: {"level":10,"score":9,"cleared":true,"course":"…","ticks":823,
// "play":"…"}, or one of {"refused":"reason"}, {"unsupported":"reason"}, {"unavailable":"reason"}.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "verify/run_verifier.h"

namespace server {

// Bigger than any request the server lets through.
inline constexpr std::size_t kMaxWorkerMessage = 2 * 1024 * 1024;

// False when the pipe broke.
bool writeMessage(int fd, std::string_view bytes);
// Nothing at the end of the stream, on a broken pipe or on a malformed or oversized frame.
std::optional<std::string> readMessage(int fd);

std::string verdictToJson(const Verdict& verdict);
// A verdict the worker could not have sent is the server's own fault: unavailable, saying so.
Verdict verdictFromJson(std::string_view json);

}  // namespace server
