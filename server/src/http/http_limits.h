// What one client may make the server hold, and for how long: the sizes of a request, the
// deadlines of its parts, and the connections of one address. Every deadline is on a whole
// part (the head, the body, the answer), never on one read, so a client that sends a byte now
// and then is cut off all the same.
#pragma once

#include <chrono>
#include <cstddef>

namespace server {

struct HttpLimits {
  // The longest replay the game writes (1 MiB) with its JSON escapes, and the other fields;
  // chunked bodies are counted against it too.
  std::size_t maxBodyBytes = 1536 * 1024;
  // The request line and every header together; the API's requests need a few hundred bytes,
  // a browser's a kilobyte or two.
  std::size_t maxHeadBytes = 16 * 1024;
  std::size_t maxHeaderFields = 64;
  // Bodies held in memory at once, all connections together (see limits/body_budget.h).
  std::size_t bodyMemoryBytes = 32 * 1024 * 1024;

  // A connection with no request under way (new, or kept alive after an answer) is closed
  // after this: a connection costs next to nothing while it waits, but its socket is a file.
  std::chrono::milliseconds idleTimeout{5000};
  // The whole head, from its first byte.
  std::chrono::milliseconds headTimeout{10000};
  // The whole body: this, and a second more for every 64 KiB it declares, so that a phone on a
  // slow link still sends the longest replay in time while a trickle is cut off.
  std::chrono::milliseconds bodyTimeout{10000};
  std::size_t bodyBytesPerSecond = 64 * 1024;
  // The whole answer, for a client that does not read it.
  std::chrono::milliseconds writeTimeout{10000};
  // After stop(): requests under way may finish for this long; then every connection is closed.
  std::chrono::milliseconds drainTimeout{3500};

  // Connections one address may hold at once (a proxy the server trusts has no cap: it is
  // every client's address, and caps its own).
  int connectionsPerAddress = 64;

  std::chrono::milliseconds bodyDeadline(std::size_t declaredBytes) const {
    return bodyTimeout + std::chrono::milliseconds(declaredBytes * 1000 / bodyBytesPerSecond);
  }
};

}  // namespace server
