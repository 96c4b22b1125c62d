/*
 * Carries one message at a time over a byte stream and converts a Verdict to JSON and back. The
 * system may move fewer bytes than asked, so writeAll and readAll repeat until the full count is
 * through. After a failed call the stream may stand in the middle of a message, so the next frame
 * can't be found on it.
 */
#include "verify/worker_protocol.h"

#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

namespace server {

namespace {
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal came before any byte moved: data and size still hold, so the same call is
      // repeated.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the stream ended, so a message cut short fails just like a read error.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool writeMessage(int fd, std::string_view bytes) {
  const std::string header = std::to_string(bytes.size()) + "\n";
  return writeAll(fd, header.data(), header.size()) && writeAll(fd, bytes.data(), bytes.size());
}

std::optional<std::string> readMessage(int fd) {
  std::size_t length = 0;
  int digits = 0;
  for (;;) {
    char c = 0;
    if (!readAll(fd, &c, 1)) return std::nullopt;
    if (c == '\n' && digits > 0) break;
    // A newline before any digit also lands here. Eight digits keep length at 99999999 or less, so
    // the multiplication can't overflow; "512" builds up as 5, 51, 512.
    if (c < '0' || c > '9' || ++digits > 8) return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  // Checked before the buffer is allocated, so a bad header can't demand a huge one. A length of 0
  // is valid and gives an empty message.
  if (length > kMaxWorkerMessage) return std::nullopt;
  std::string bytes(length, '\0');
  if (!readAll(fd, bytes.data(), length)) return std::nullopt;
  return bytes;
}

std::string verdictToJson(const Verdict& verdict) {
  if (verdict.kind != Verdict::Kind::kVerified) {
    return nlohmann::json{{"refused", verdict.reason}}.dump();
  }
  const VerifiedRun& run = verdict.run;
  return nlohmann::json{{"level", run.level},
                        {"score", run.score},
                        {"cleared", run.cleared},
                        {"course", run.courseId},
                        {"ticks", run.ticks}}
      .dump();
}

Verdict verdictFromJson(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return Verdict::refused("the verifier answered nonsense");
  // A text under "refused" wins over any run fields beside it.
  if (const auto it = json.find("refused"); it != json.end() && it->is_string()) {
    return Verdict::refused(it->get<std::string>());
  }
  // at() throws on a missing field and get() on a wrong type.
  try {
    return Verdict::verified({.level = json.at("level").get<int>(),
                              .score = json.at("score").get<int>(),
                              .cleared = json.at("cleared").get<bool>(),
                              .courseId = json.at("course").get<std::string>(),
                              .ticks = json.at("ticks").get<std::int64_t>()});
  } catch (const nlohmann::json::exception&) {
    return Verdict::refused("the verifier answered nonsense");
  }
}

}  // namespace server
