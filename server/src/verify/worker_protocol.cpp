/*
 * Carries messages over file descriptors and converts verdicts to JSON and back. A message is
 * framed by writeMessage and rebuilt by readMessage, both on top of loops that finish partial
 * transfers. A failed read or write leaves the stream at an unknown point, so the caller cannot
 * resume with the next message. One table of names serves both JSON directions, which keeps them
 * in step.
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
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// End of input before `size` bytes counts as failure, even when some bytes have already arrived.
bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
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
    // A newline before any digit also ends here. Eight digits at most keep `length` at or below
    // 99999999, so it cannot overflow: "823" builds up as 8, 82, 823.
    if (c < '0' || c > '9' || ++digits > 8) return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  // Checked before the string is allocated, so a bad header cannot demand a huge buffer.
  if (length > kMaxWorkerMessage) return std::nullopt;
  std::string bytes(length, '\0');
  if (!readAll(fd, bytes.data(), length)) return std::nullopt;
  return bytes;
}

namespace {
struct KindName {
  Verdict::Kind kind;
  const char* name;
};
// kVerified is left out on purpose: a verdict that matches no entry is written as a run.
constexpr KindName kNotVerified[] = {{Verdict::Kind::kRefused, "refused"},
                                     {Verdict::Kind::kUnsupported, "unsupported"},
                                     {Verdict::Kind::kUnavailable, "unavailable"}};
}  // namespace

std::string verdictToJson(const Verdict& verdict) {
  for (const KindName& k : kNotVerified) {
    if (verdict.kind == k.kind) return nlohmann::json{{k.name, verdict.reason}}.dump();
  }
  const VerifiedRun& run = verdict.run;
  return nlohmann::json{{"level", run.level},     {"score", run.score}, {"cleared", run.cleared},
                        {"course", run.courseId}, {"ticks", run.ticks}, {"play", run.play}}
      .dump();
}

Verdict verdictFromJson(std::string_view text) {
  const Verdict nonsense = Verdict::unavailable("the verifier answered nonsense");
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return nonsense;
  for (const KindName& k : kNotVerified) {
    if (const auto it = json.find(k.name); it != json.end() && it->is_string()) {
      return {k.kind, {}, it->get<std::string>()};
    }
  }
  // at() throws on an absent key and get() on a wrong type; both become the nonsense verdict.
  try {
    return Verdict::verified({.level = json.at("level").get<int>(),
                              .score = json.at("score").get<int>(),
                              .cleared = json.at("cleared").get<bool>(),
                              .courseId = json.at("course").get<std::string>(),
                              .ticks = json.at("ticks").get<std::int64_t>(),
                              .play = json.at("play").get<std::string>()});
  } catch (const nlohmann::json::exception&) {
    return nonsense;
  }
}

}  // namespace server
