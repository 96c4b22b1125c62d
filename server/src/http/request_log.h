// One line per answered request, for the operator: when, from whom, what and how it went.
//   2025-01-31T12:34:56.789Z 203.0.113.7 POST /v1/runs 200 3.1ms
// The route is the route's pattern, never the path the client wrote (which carries ids and
// whatever bytes a client likes); no header, query or body is written, so no secret is either.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace server {

struct RequestRecord {
  std::chrono::system_clock::time_point at;
  std::string_view address;
  std::string_view method;  // "-" when the head never came whole
  std::string_view route;
  int status = 0;
  std::chrono::steady_clock::duration took{};
};

class RequestLog {
 public:
  // Lines go to `fd` (stderr, or a file opened for appending), each in one write, so lines of
  // two threads never mix. The descriptor stays the caller's.
  explicit RequestLog(int fd) : fd_(fd) {}
  void write(const RequestRecord& record) const;
  static std::string lineOf(const RequestRecord& record);

 private:
  int fd_;
};

}  // namespace server
