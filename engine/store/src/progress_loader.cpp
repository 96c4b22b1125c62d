/*
 * Loads the progress values through openSavedFile and turns its findings into one message for the
 * user. The parser passed to it both fills the result and reports damage.
 */
#include "progress_loader.h"

#include "ro/saved_file.h"

namespace ro {
namespace {

std::string describeKept(const ProgressValues& values) {
  constexpr size_t kMaxNamed = 12;
  std::string out =
      "kept " + std::to_string(values.size()) + (values.size() == 1 ? " value" : " values");
  if (values.empty()) return out;
  out += " (";
  size_t named = 0;
  for (const auto& entry : values) {
    // Checked before a name is added: 13 values give twelve names and then ", ...".
    if (named == kMaxNamed) {
      out += ", ...";
      break;
    }
    if (named++ > 0) out += ", ";
    out += entry.first;
  }
  return out + ")";
}

}  // namespace

LoadResult loadProgress(FileOps& ops, const std::filesystem::path& file, std::size_t maxBytes) {
  LoadResult result;
  const OpenedSavedFile opened =
      openSavedFile(ops, file, maxBytes, [&](std::string_view text) -> std::optional<std::string> {
        ParsedProgress parsed = parseProgress(text);
        // Stored before the bad lines are judged, so a damaged file still yields its good values.
        result.values = std::move(parsed.values);
        if (parsed.badLines.empty()) return std::nullopt;
        const BadLine& first = parsed.badLines.front();
        const size_t count = parsed.badLines.size();
        return "had " + std::to_string(count) + (count == 1 ? " bad line" : " bad lines") +
               " (line " + std::to_string(first.lineNumber) + ": \"" + printableLine(first.text) +
               "\")";
      });
  result.keptAside = opened.keptAside;
  result.leaveAlone = opened.leaveAlone;
  if (!opened.problem.empty()) {
    // A file that is left alone gets no "kept" part, only the problem and its fate.
    result.message = "progress file " + file.string() + " " + opened.problem + "; " +
                     (opened.leaveAlone ? "" : describeKept(result.values) + "; ") + opened.fate;
  }
  return result;
}

}  // namespace ro
