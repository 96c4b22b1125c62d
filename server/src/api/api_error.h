// A request refused: the HTTP status and the reason told to the client, as the JSON body
// {"status": 400, "reason": "…"}.
#pragma once

#include <string>

namespace server {

struct ApiError {
  int status = 400;
  std::string reason;
  int retryAfterSeconds = 0;  // sent as Retry-After when above 0 (429, 503)
};

}  // namespace server
