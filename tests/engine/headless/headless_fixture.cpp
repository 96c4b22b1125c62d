/*
 * Prepares the folders a headless platform runs on and reads back what it leaves. The constructor
 * puts the font in place before it creates the platform, and tests add images to the same assets
 * folder afterwards.
 */
#include "headless_fixture.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ro::headless::test {

void writePngHeader(const std::filesystem::path& file, int w, int h) {
  std::filesystem::create_directories(file.parent_path());
  // The last eight bytes start as zero and take the width at 16 and the height at 20, high byte
  // first: 300 becomes 0, 0, 1, 44.
  std::array<unsigned char, 24> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (int i = 0; i < 4; ++i) {
    head[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    head[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(head.data()), 24);
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A final line end adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

HeadlessTest::HeadlessTest() {
  // Labels measure real text.
  std::filesystem::create_directories(assets.path() / "Fonts");
  std::filesystem::copy_file(std::filesystem::path(RO_ASSET_DIR) / "Fonts/Ponderosa.ttf",
                             assets.path() / "Fonts/Ponderosa.ttf");
  platform = std::make_unique<HeadlessPlatform>(
      HeadlessOptions{.assets = assets.path(), .dataDir = data.path(), .clock = 1000}, out);
}

void HeadlessTest::addImage(const std::string& path, int w, int h) {
  writePngHeader(assets.path() / path, w, h);
}

}  // namespace ro::headless::test
