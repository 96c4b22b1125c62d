#include "api/player_name.h"

#include <algorithm>

namespace server {

std::optional<std::string> playerNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxPlayerNameLength) {
    return "the name is longer than " + std::to_string(kMaxPlayerNameLength) + " characters";
  }
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; })) {
    return "the name holds a character that is not printable ASCII";
  }
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  return std::nullopt;
}

}  // namespace server
