#include "http/request_reader.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <iterator>

namespace server {

RequestReader::RequestReader(const HttpLimits& limits) : limits_(limits) {
  parser_.header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
  parser_.body_limit(limits.maxBodyBytes);
}

std::optional<ApiResponse> RequestReader::headRefusal() const {
  const auto& head = parser_.get();
  // A path, as a client sends to a server; "*" for a preflight of the whole server. A proxy's
  // absolute form is not taken: the server is nobody's proxy.
  if (!head.target().starts_with('/') &&
      !(head.method() == http::verb::options && head.target() == "*")) {
    return errorResponse(400, "the request is malformed");
  }
  if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > limits_.maxHeaderFields) {
    return errorResponse(431, "the request has too many header fields");
  }
  // The parser takes "5, 5" and two equal Content-Length fields as one length, as the HTTP
  // standard allows; a proxy in front may have read them otherwise, so neither is taken.
  const auto lengths = head.count(http::field::content_length);
  if (lengths > 1 ||
      (lengths == 1 && head[http::field::content_length].find(',') != std::string_view::npos)) {
    return errorResponse(400, "the request's length is malformed");
  }
  // Only chunked is understood; a body whose length another coding hides is not read at all.
  if (head.count(http::field::transfer_encoding) > 0 &&
      (head.count(http::field::transfer_encoding) > 1 ||
       !boost::beast::iequals(head[http::field::transfer_encoding], "chunked"))) {
    return errorResponse(400, "the request's transfer coding is not served");
  }
  return std::nullopt;
}

std::size_t RequestReader::bodyBytes() const {
  if (parser_.chunked()) return limits_.maxBodyBytes;
  return static_cast<std::size_t>(parser_.content_length().value_or(0));
}

bool RequestReader::expectsContinue() const {
  return boost::beast::iequals(parser_.get()[http::field::expect], "100-continue");
}

std::optional<ApiResponse> RequestReader::refusalOf(const boost::beast::error_code& error) {
  if (error == http::error::body_limit) return errorResponse(413, "the request is too large");
  if (error == http::error::header_limit || error == http::error::buffer_overflow) {
    return errorResponse(431, "the request's head is too large");
  }
  if (error == http::error::end_of_stream || error == http::error::partial_message ||
      error.category() != http::make_error_code(http::error::bad_method).category()) {
    return std::nullopt;  // the client went, or the socket failed: nobody to answer
  }
  return errorResponse(400, "the request is malformed");
}

}  // namespace server
