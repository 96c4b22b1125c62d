// One request read under the limits: Boost.Beast's parser with the head and body sizes set,
// and the checks the parser leaves to us once the head is in: how many header fields, one
// Content-Length and no list of them, no transfer coding but chunked. Each refusal is the
// answer to send before closing. The connection feeds it from a socket, the fuzzer from bytes.
#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstddef>
#include <optional>

#include "api/leaderboard_service.h"
#include "http/http_limits.h"
#include "http/http_message.h"

namespace server {

class RequestReader {
 public:
  explicit RequestReader(const HttpLimits& limits);

  http::request_parser<http::string_body>& parser() { return parser_; }

  // Once the head is in: why the request is refused before its body is read, if it is.
  std::optional<ApiResponse> headRefusal() const;
  // The bytes to reserve for the body: its length, or the most a chunked one may carry.
  std::size_t bodyBytes() const;
  bool expectsContinue() const;

  // What to answer a parse error with; nothing when there is nobody to answer (the client
  // closed before a whole request came).
  static std::optional<ApiResponse> refusalOf(const boost::beast::error_code& error);

 private:
  const HttpLimits& limits_;
  http::request_parser<http::string_body> parser_;
};

}  // namespace server
