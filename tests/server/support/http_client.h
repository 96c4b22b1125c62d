// The tests' and benchmarks' side of HTTP on 127.0.0.1, on plain sockets with timeouts so that
// no test waits for ever: RawConnection sends whatever bytes a test likes (an attacker's) and
// reads what comes back; HttpClient sends proper requests on one kept-alive connection.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::test {

using namespace std::chrono_literals;

// `status` 0: no answer came (refused, reset, closed or timed out).
struct HttpAnswer {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The first field of that name (any case), empty when there is none.
  std::string header(std::string_view name) const;
};

// How to reach the other end: from which loopback address (so that a test can be many
// clients; empty: the system's choice), and over TLS when `caFile` names the certificate to
// trust for `serverName`.
struct ConnectOptions {
  std::string from = {};
  std::string caFile = {};
  std::string serverName = {};
};

class RawConnection {
 public:
  // Connects to 127.0.0.1:`port`; connected() false when that (or the TLS handshake) failed.
  explicit RawConnection(int port, const ConnectOptions& options = {});
  RawConnection(int port, const std::string& from) : RawConnection(port, ConnectOptions{from}) {}
  ~RawConnection();
  RawConnection(RawConnection&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)),
        tls_(std::exchange(other.tls_, nullptr)),
        pending_(std::move(other.pending_)) {}
  RawConnection& operator=(RawConnection&&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the peer no longer takes bytes.
  bool send(std::string_view bytes);
  // What arrives until the server closes or `timeout` passes.
  std::string readAll(std::chrono::milliseconds timeout);
  // One answer (its head and its body), or status 0 when none came in `timeout`.
  HttpAnswer readAnswer(std::chrono::milliseconds timeout);
  // True when the server closed the connection within `timeout` (bytes it sent are dropped).
  bool closedWithin(std::chrono::milliseconds timeout);
  void shutdownSending();

 private:
  // Bytes that arrive before `deadline`: empty, and `open` false, once the peer closed.
  std::string readSome(std::chrono::steady_clock::time_point deadline, bool& open);

  int fd_ = -1;
  void* tls_ = nullptr;  // OpenSSL's SSL, when over TLS
  std::string pending_;  // bytes read past the last answer
};

class HttpClient {
 public:
  explicit HttpClient(int port, std::chrono::milliseconds timeout = 20s,
                      ConnectOptions options = {})
      : port_(port), timeout_(timeout), options_(std::move(options)) {}

  HttpAnswer get(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& headers = {});
  HttpAnswer post(const std::string& path, const std::string& body,
                  const std::vector<std::pair<std::string, std::string>>& headers = {});
  HttpAnswer request(const std::string& method, const std::string& path, const std::string& body,
                     const std::vector<std::pair<std::string, std::string>>& headers);

 private:
  int port_;
  std::chrono::milliseconds timeout_;
  ConnectOptions options_;
  std::vector<RawConnection> connection_;  // empty, or the one kept alive
};

// One request on a connection of its own.
HttpAnswer httpGet(int port, const std::string& path);
HttpAnswer httpPost(int port, const std::string& path, const std::string& body);

}  // namespace server::test
