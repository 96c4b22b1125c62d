// Where the real binary looks for its files when --assets says nothing: ../share/robo-orchard
// from the folder it really lives in, whatever prefix it was installed to, and never a folder of
// the machine that built it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "run_binary.h"

namespace ro::headless::test {
namespace {

namespace fs = std::filesystem;

// A copy of the binary at PREFIX/bin/robo-orchard, as `cmake --install --prefix PREFIX` lays it.
fs::path installBinary(const fs::path& prefix) {
  const fs::path bin = prefix / "bin" / "robo-orchard";
  fs::create_directories(bin.parent_path());
  std::error_code linked;
  fs::create_hard_link(RO_BINARY, bin, linked);  // cheap, and a link is run by its own path
  if (linked) fs::copy_file(RO_BINARY, bin);
  return bin;
}

enum class Share { Full, Empty, None };

void layShare(const fs::path& prefix, Share share) {
  const fs::path dir = prefix / "share" / "robo-orchard";
  if (share == Share::None) return;
  fs::create_directories(dir.parent_path());
  if (share == Share::Full) {
    fs::create_directory_symlink(RO_ASSET_DIR, dir);
  } else {
    fs::create_directory(dir);
  }
}

struct Layout {
  const char* name;
  Share share;             // what the binary's own prefix holds
  bool runThroughLink;     // started through a symlink in another prefix with empty assets
  bool emptyAssetsOption;  // --assets names an empty folder
  int status;
  const char* lookedIn;  // the folder the one line names, relative to the scratch folder
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

class AssetDirTest : public ::testing::TestWithParam<Layout> {
 protected:
  TempDir scratch;
};

TEST_P(AssetDirTest, FindsTheFilesFromTheBinarysOwnFolder) {
  const Layout& c = GetParam();
  const fs::path root = scratch.path();
  const fs::path prefix = root / "prefix";
  const fs::path bin = installBinary(prefix);
  layShare(prefix, c.share);
  std::ofstream(root / "run.script") << "tick\n";
  fs::create_directories(root / "data");

  fs::path started = bin;
  if (c.runThroughLink) {
    const fs::path other = root / "elsewhere";
    layShare(other, Share::Empty);
    fs::create_directories(other / "bin");
    started = other / "bin" / "robo-orchard";
    fs::create_symlink(bin, started);
  }
  std::vector<std::string> args = {started.string(), "--headless",
                                   "--script",       (root / "run.script").string(),
                                   "--data-dir",     (root / "data").string()};
  if (c.emptyAssetsOption) {
    fs::create_directories(root / "given");
    args.insert(args.end(), {"--assets", (root / "given").string()});
  }
  const RunResult r = runProgram(args, root);

  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.status == 0) {
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("0 scene LoadingScene"), std::string::npos) << r.out;
  } else {
    EXPECT_EQ(r.err, "robo-orchard: asset loading/a_0.png is missing (looked in " +
                         (root / c.lookedIn).string() + ")\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetDirTest,
    ::testing::Values(
        Layout{"installed", Share::Full, false, false, 0, nullptr},
        // A build folder or source tree elsewhere on this machine must not stand in for them.
        Layout{"nothing_installed", Share::None, false, false, 1, "prefix/share/robo-orchard"},
        Layout{"empty_share", Share::Empty, false, false, 1, "prefix/share/robo-orchard"},
        Layout{"started_through_a_link", Share::Full, true, false, 0, nullptr},
        Layout{"assets_option_wins", Share::Full, false, true, 1, "given"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ro::headless::test
