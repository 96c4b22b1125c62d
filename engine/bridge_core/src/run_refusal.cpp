/*
 * Turns a server's refusal into the small text kept beside the refused run, reads that text back,
 * and derives the file's name from the run's entry name.
 */
#include "ro/bridge/run_refusal.h"

#include <charconv>

#include "ro/progress_format.h"
#include "ro/text_lines.h"

namespace ro::bridge {

namespace {
constexpr std::size_t kMaxReasonShown = 300;
}  // namespace

RunRefusal refusalOf(const HttpReply& reply) { return {reply.status, refusalReason(reply)}; }

std::string refusalText(const RunRefusal& refusal) {
  return "status=" + std::to_string(refusal.status) +
         "\nreason=" + printableLine(refusal.reason, kMaxReasonShown) + "\n";
}

std::optional<RunRefusal> parseRefusal(std::string_view text) {
  RunRefusal refusal;
  bool hasStatus = false;
  forEachLine(text, [&](int, std::string_view line) {
    if (line.starts_with("status=")) {
      const std::string_view number = line.substr(7);
      const auto [end, ec] =
          std::from_chars(number.data(), number.data() + number.size(), refusal.status);
      // The number must fill the whole value, so "409x" or nothing after the sign is no status.
      // With several status lines the last decides.
      hasStatus = ec == std::errc{} && end == number.data() + number.size();
    } else if (line.starts_with("reason=")) {
      refusal.reason = line.substr(7);
    }
  });
  if (!hasStatus) return std::nullopt;
  return refusal;
}

std::string refusalFileName(std::string_view entry) {
  std::string_view stem = entry;
  // Only the last extension goes: "00ff.replay" gives "outbox/refused/00ff.reason", a path
  // relative to the data folder.
  if (const auto dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
  return std::string(kRefusedFolder) + "/" + std::string(stem) + std::string(kRefusalSuffix);
}

}  // namespace ro::bridge
