// Every file the code names is in the manifest, and every manifest entry exists, decodes and has
// the size the game logic relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/asset_manifest.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/sdl_context.h"

namespace {

namespace fs = std::filesystem;

// Quoted asset paths in the sources; "a_%d.png" patterns stand for their first frame.
std::set<std::string> pathsNamedInCode() {
  // Group 1 is the path without its quotes, so a name counts only when the whole literal is a path
  // with one of the three extensions; % is allowed for frame patterns.
  const std::regex literal(R"re("([A-Za-z0-9_/%.-]+\.(png|wav|ttf))")re");
  std::set<std::string> paths;
  for (const char* folder : {"src", "engine", "main"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(RO_SOURCE_DIR) / folder)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      // The regex iterator points into the string it searches, so the text needs a variable that
      // lives through the loop.
      const std::string code = text.str();
      for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
        std::string path = (*it)[1];
        // Only the first %d is replaced, and a form such as %02d is left as it stands.
        if (const auto at = path.find("%d"); at != std::string::npos) path.replace(at, 2, "0");
        paths.insert(path);
      }
    }
  }
  return paths;
}

TEST(AssetManifestTest, ListsEveryFileTheCodeNames) {
  std::set<std::string> listed;
  for (const auto& entry : game::assetManifest()) listed.insert(std::string(entry.path));
  const auto named = pathsNamedInCode();
  // A scan that found nothing would let the loop below pass without a check, so more than 50 paths
  // must turn up first.
  ASSERT_GT(named.size(), 50u) << "the scan found the sources";
  for (const auto& path : named) EXPECT_TRUE(listed.count(path)) << path << " is not listed";
}

TEST(AssetManifestTest, EveryEntryExistsDecodesAndHasItsSize) {
  ro::sdl::SdlContext sdl;
  ASSERT_TRUE(sdl.ok());
  const fs::path root = RO_ASSET_DIR;
  for (const auto& entry : game::assetManifest()) {
    std::optional<std::string> problem;
    switch (entry.kind) {
      case game::AssetKind::Image:
        // Only images are checked against a size from the manifest.
        problem = ro::sdl::checkImage(root, entry.path, entry.size);
        break;
      case game::AssetKind::Sound:
        problem = ro::sdl::checkSound(root, entry.path);
        break;
      case game::AssetKind::Font:
        problem = ro::sdl::checkFont(root, entry.path);
        break;
    }
    // The message is evaluated only when the expectation fails, so problem is dereferenced only
    // when it holds a text.
    EXPECT_FALSE(problem) << *problem;
  }
}

}  // namespace
