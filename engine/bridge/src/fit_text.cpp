#include "ro/bridge/fit_text.h"

#include <vector>

namespace ro::bridge {
namespace {

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; }

}  // namespace

std::string fitToWidth(std::string_view utf8, float width,
                       const std::function<float(std::string_view)>& widthOf) {
  if (widthOf(utf8) <= width) return std::string(utf8);
  // Where a cut may fall: before each character but the first.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < utf8.size(); ++i) {
    if (startsCharacter(utf8[i])) cuts.push_back(i);
  }
  auto cutAt = [&](std::size_t end) { return std::string(utf8.substr(0, end)) += kCutMark; };
  // The most characters that fit with the mark: a line only widens as characters are kept, so
  // a search by halves finds it in a few measures, and always the same.
  std::size_t low = 0, high = cuts.size();  // cuts[0, low) fit; cuts[high, size) do not
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (widthOf(cutAt(cuts[mid])) <= width) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low == 0 ? std::string(kCutMark) : cutAt(cuts[low - 1]);
}

}  // namespace ro::bridge
