/*
 * Accepts names of 1 to 128 bytes made of slash-separated segments: letters, digits, '-', '_' and
 * '.', with no segment empty or starting with a dot.
 */
#include "ro/file_shelf.h"

namespace ro {

bool isShelfName(std::string_view name) {
  constexpr std::size_t kMaxNameBytes = 128;
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  bool segmentStart = true;
  for (const char c : name) {
    if (c == '/') {
      if (segmentStart) return false;  // empty segment, or a leading '/'
      segmentStart = true;
      continue;
    }
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    // "a.b/c" passes; "a/.b" fails here.
    if (!plain || (segmentStart && c == '.')) return false;
    segmentStart = false;
  }
  return !segmentStart;  // no trailing '/'
}

}  // namespace ro
