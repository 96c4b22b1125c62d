// The body of POST /v1/runs, read and checked before any work is done for it:
//   {"player": "<32 hex>", "secret": "<64 hex>", "name": "<display name>", "replay": "<text>"}
// Other members are ignored, so a newer game may send more.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "api/api_error.h"

namespace server {

// The game bounds a replay to 1 MiB (four hours of play at most); a bigger one is none of its.
inline constexpr std::size_t kMaxReplayBytes = 1024 * 1024;

struct RunSubmission {
  std::string playerId;
  std::string secret;
  std::string name;
  std::string replay;
};

// A 400 saying what is wrong, or the submission.
std::variant<RunSubmission, ApiError> parseRunSubmission(std::string_view body);

}  // namespace server
