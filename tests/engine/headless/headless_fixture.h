// A headless platform in fresh temporary folders (data, and assets holding only the game's
// font), its trace in a string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ro/headless/headless_platform.h"
#include "temp_files.h"

namespace ro::headless::test {

using ro::test::TempDir;

// A PNG signature and IHDR chunk only: enough for the engine to know the image's size.
void writePngHeader(const std::filesystem::path& file, int w, int h);

std::string readFile(const std::filesystem::path& file);
std::vector<std::string> splitLines(const std::string& text);

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest();
  Engine& engine() { return platform->engine(); }
  Stage& stage() { return engine().stage(); }
  std::vector<std::string> lines() const { return splitLines(out.str()); }
  // Adds an image of this size to the asset folder.
  void addImage(const std::string& path, int w, int h);

  TempDir assets;
  TempDir data;
  std::ostringstream out;
  std::unique_ptr<HeadlessPlatform> platform;
};

}  // namespace ro::headless::test
