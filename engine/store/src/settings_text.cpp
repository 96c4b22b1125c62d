/*
 * Reads "key = value" lines into entries, accepting only known keys and values the optional check
 * passes. It stops at the first bad line, with an error that names source and line.
 */
#include "ro/settings_text.h"

#include <algorithm>

#include "ro/progress_format.h"

namespace ro {

namespace {
std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::string joined(std::span<const std::string_view> keys) {
  std::string text;
  for (std::string_view key : keys) {
    if (!text.empty()) text += ", ";
    text += key;
  }
  return text;
}
}  // namespace

SettingsText parseSettingsText(std::string_view text, std::string_view source,
                               std::span<const std::string_view> knownKeys,
                               const SettingCheck& check) {
  SettingsText result;
  int lineNumber = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const auto eol = rest.find('\n');
    const std::string_view raw = rest.substr(0, eol);
    // The last line may lack a newline; then the whole rest is consumed, which ends the loop.
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    ++lineNumber;
    const std::string_view line = trim(raw);
    // '#' counts only at the start of a line: "a = 1 # x" has the value "1 # x".
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    // Empty both without '=' and with nothing before it, so one test below covers both.
    const std::string_view key = eq == std::string_view::npos ? "" : trim(line.substr(0, eq));
    auto fail = [&](const std::string& problem) {
      // Earlier good entries are dropped, so a result with an error carries no entries.
      result.entries.clear();
      result.error = std::string(source) + ":" + std::to_string(lineNumber) + ": " + problem;
      return result;
    };
    if (key.empty()) return fail("expected 'key = value'");
    if (std::find(knownKeys.begin(), knownKeys.end(), key) == knownKeys.end()) {
      return fail("unknown key '" + printableLine(key) + "' (known: " + joined(knownKeys) + ")");
    }
    const std::string_view value = trim(line.substr(eq + 1));
    if (check) {
      if (auto problem = check(key, value)) return fail(std::string(key) + " " + *problem);
    }
    // A repeated key is not rejected; its entries stay in file order.
    result.entries.emplace_back(key, value);
  }
  return result;
}

}  // namespace ro
