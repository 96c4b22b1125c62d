#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <algorithm>
#include <optional>
#include <sstream>

namespace server::test {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

// Header names compare without regard to case, as HTTP requires. The first match wins, and a
// missing header gives an empty string.
std::string HttpAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (boost::beast::iequals(key, name)) return value;
  }
  return {};
}

// On any failure fd_ ends as -1, which the other methods and the destructor check or tolerate.
RawConnection::RawConnection(int port, const ConnectOptions& options) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (!options.from.empty()) {
    ::inet_pton(AF_INET, options.from.c_str(), &address.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(std::exchange(fd_, -1));
      return;
    }
  }
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(std::exchange(fd_, -1));
    return;
  }
  if (options.caFile.empty()) return;
  // A TLS record that comes in parts must not block a read for ever.
  const timeval limit{5, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  // The handshake fails unless the certificate chains to the given CA file and, through
  // SSL_set1_host below, carries the expected server name.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_load_verify_locations(context, options.caFile.c_str(), nullptr);
  SSL* ssl = SSL_new(context);
  SSL_CTX_free(context);  // the connection keeps its own reference
  SSL_set_tlsext_host_name(ssl, options.serverName.c_str());
  SSL_set1_host(ssl, options.serverName.c_str());
  SSL_set_fd(ssl, fd_);
  tls_ = ssl;
  if (SSL_connect(ssl) != 1) {
    SSL_free(ssl);
    // Cleared so that the destructor does not free the session a second time.
    tls_ = nullptr;
    ::close(std::exchange(fd_, -1));
  }
}

RawConnection::~RawConnection() {
  // SSL_set_fd leaves the socket to the caller, so freeing the session does not close it and both
  // steps are needed.
  if (tls_) SSL_free(static_cast<SSL*>(tls_));
  if (fd_ >= 0) ::close(fd_);
}

// One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// plain connection into an error; otherwise SIGPIPE would end the test process.
bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty() && fd_ >= 0) {
    const auto sent =
        tls_ ? SSL_write(static_cast<SSL*>(tls_), bytes.data(), static_cast<int>(bytes.size()))
             : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return fd_ >= 0;
}

// Closes only the sending half: the server sees the end of the input while its answer can still be
// read.
void RawConnection::shutdownSending() { ::shutdown(fd_, SHUT_WR); }

// Does at most one read. An empty result with open still true means nothing arrived in time; open
// turns false when the peer closed or the read failed.
std::string RawConnection::readSome(Clock::time_point deadline, bool& open) {
  open = true;
  auto* ssl = static_cast<SSL*>(tls_);
  // Decrypted bytes may already wait inside the TLS library, where poll cannot see them, so
  // waiting on the socket then could run to the deadline for nothing.
  if (!ssl || SSL_pending(ssl) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0) {
      return {};
    }
  }
  char chunk[16384];
  const auto got = ssl ? SSL_read(ssl, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
  if (got <= 0) {
    // Over TLS a record's handshake message (a session ticket) is no data and no close.
    if (ssl && SSL_get_error(ssl, static_cast<int>(got)) == SSL_ERROR_WANT_READ) return {};
    open = false;
    return {};
  }
  return std::string(chunk, static_cast<std::size_t>(got));
}

// Returns what came before the close or the timeout, without saying which of the two ended it.
std::string RawConnection::readAll(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string all = std::exchange(pending_, {});
  bool open = true;
  while (open && Clock::now() < deadline) all += readSome(deadline, open);
  return all;
}

bool RawConnection::closedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  bool open = true;
  // Looks at least once, even with a timeout of zero, and throws away any data that arrives before
  // the close.
  do {
    readSome(deadline, open);
  } while (open && Clock::now() < deadline);
  return !open;
}

HttpAnswer RawConnection::readAnswer(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::optional<http::response_parser<http::string_body>> parser;
  // A parser handles one message only, so each answer needs a new one. The limit is raised to 64
  // MiB because a body over the limit would be a parse error and come back as status 0.
  auto fresh = [&parser] {
    parser.emplace();
    parser->body_limit(64 * 1024 * 1024);
  };
  fresh();
  std::string bytes = std::exchange(pending_, {});
  bool open = true;
  while (true) {
    boost::beast::error_code error;
    while (!bytes.empty() && !parser->is_done()) {
      const auto used = parser->put(boost::asio::buffer(bytes), error);
      bytes.erase(0, used);
      // The parser needs more than it was given. What it did not use stays in bytes, and the next
      // read is appended to it.
      if (error == http::error::need_more) break;
      if (error) return {};
    }
    // A 100 Continue before the answer: the answer comes after it.
    if (parser->is_done() && parser->get().result() == http::status::continue_) {
      fresh();
      continue;
    }
    if (parser->is_done()) break;
    if (!open || Clock::now() >= deadline) {
      // A body with no stated length ends where the connection does, so the close may complete the
      // answer. If Content-Length said 100 and only 40 bytes came, put_eof reports an error and
      // the answer is dropped.
      if (!open && parser->is_header_done()) {
        boost::beast::error_code eof;
        parser->put_eof(eof);
        if (!eof) break;
      }
      return {};
    }
    bytes += readSome(deadline, open);
  }
  pending_ = std::move(bytes);
  const auto& message = parser->get();
  HttpAnswer answer{static_cast<int>(message.result_int()), message.body(), {}};
  for (const auto& field : message) {
    answer.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  return answer;
}

HttpAnswer HttpClient::get(const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& headers) {
  return request("GET", path, "", headers);
}

HttpAnswer HttpClient::post(const std::string& path, const std::string& body,
                            const std::vector<std::pair<std::string, std::string>>& headers) {
  auto all = headers;
  all.emplace_back("Content-Type", "application/json");
  return request("POST", path, body, all);
}

HttpAnswer HttpClient::request(const std::string& method, const std::string& path,
                               const std::string& body,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
  http::request<http::string_body> request;
  request.method_string(method);
  request.target(path);
  request.version(11);
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
  // insert adds a field beside any of the same name where set would replace it, so a test can send
  // repeated headers.
  for (const auto& [name, value] : headers) request.insert(name, value);
  request.body() = body;
  // Sets Content-Length; an empty POST states a length of 0.
  if (!body.empty() || method == "POST") request.prepare_payload();
  std::ostringstream bytes;
  bytes << request;
  // A kept connection the server has closed since (it closes idle ones) fails at once: the
  // request then goes again on a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool reused = !connection_.empty();
    if (!reused) {
      RawConnection fresh(port_, options_);
      if (!fresh.connected()) return {};
      connection_.push_back(std::move(fresh));
    }
    RawConnection& connection = connection_.front();
    HttpAnswer answer;
    if (connection.send(bytes.str())) answer = connection.readAnswer(timeout_);
    if (answer.status != 0) {
      if (boost::beast::iequals(answer.header("Connection"), "close")) connection_.clear();
      return answer;
    }
    // No answer, so the connection is dropped. Only a reused one earns a second attempt. A timeout
    // counts as no answer too, so the server may receive such a request twice and the caller may
    // wait for two timeouts.
    connection_.clear();
    if (!reused) return answer;
  }
  return {};
}

// The client is a temporary, so each call opens its own connection and closes it on return.
HttpAnswer httpGet(int port, const std::string& path) { return HttpClient(port).get(path); }

HttpAnswer httpPost(int port, const std::string& path, const std::string& body) {
  return HttpClient(port).post(path, body);
}

}  // namespace server::test
