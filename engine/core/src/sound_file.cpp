/*
 * Tells a WAV file by bytes 0-3 and 8-11 alone; one that cannot be read or is shorter gives false.
 */
#include "ro/sound_file.h"

#include <array>
#include <fstream>
#include <string_view>

namespace ro {

bool hasWavHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 12> head{};
  if (!in.read(head.data(), head.size())) return false;
  return std::string_view(head.data(), 4) == "RIFF" &&
         std::string_view(head.data() + 8, 4) == "WAVE";
}

}  // namespace ro
