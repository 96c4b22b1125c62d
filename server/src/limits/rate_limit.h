// A rate limit: `burst` requests at once, then `perSecond` a second.
#pragma once

namespace server {

struct RateLimit {
  double perSecond = 10;
  double burst = 20;
};

}  // namespace server
