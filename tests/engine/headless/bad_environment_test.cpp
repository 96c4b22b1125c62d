// A broken install or a hostile machine, as the real binary meets it: each damaged asset, a
// missing display, no audio device and a data folder that cannot be written. Every case gives
// one clear line naming the culprit; files and display stop the start before any window opens,
// while audio and the data folder let play go on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "headless_fixture.h"
#include "run_binary.h"

namespace ro::headless::test {
namespace {

namespace fs = std::filesystem;

void truncateTo(const fs::path& file, std::uintmax_t bytes) { fs::resize_file(file, bytes); }
void overwrite(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct DamagedAsset {
  const char* name;
  const char* file;  // relative to the asset folder
  std::function<void(const fs::path&)> damage;
  const char* said;  // a part of the one line
};

class DamagedAssetTest : public ::testing::TestWithParam<DamagedAsset> {
 protected:
  DamagedAssetTest() {
    fs::copy(RO_ASSET_DIR, assets(), fs::copy_options::recursive);
    fs::create_directories(scratch.path() / "data");
  }
  fs::path assets() const { return scratch.path() / "assets"; }
  TempDir scratch;
};

TEST_P(DamagedAssetTest, StopsBeforeTheWindowWithOneLineNamingTheFile) {
  const DamagedAsset& c = GetParam();
  c.damage(assets() / c.file);
  const RunResult r =
      runBinary({"--assets", assets().string(), "--data-dir", (scratch.path() / "data").string()},
                scratch.path(),
                {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "RO_MAX_FRAMES=3",
                 "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r.status, 1) << r.err;
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  // Nothing was played or saved: the start stopped before the game began.
  EXPECT_FALSE(fs::exists(scratch.path() / "data" / "progress.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedAssetTest,
    ::testing::Values(
        DamagedAsset{"missing_png", "image/apple.png", [](const fs::path& f) { fs::remove(f); },
                     "missing"},
        DamagedAsset{"truncated_png", "image/bg/bg.png",
                     [](const fs::path& f) { truncateTo(f, 200); }, "image/bg/bg.png"},
        DamagedAsset{"text_as_png", "menu/start.png",
                     [](const fs::path& f) { overwrite(f, "not a picture\n"); }, "menu/start.png"},
        DamagedAsset{"png_of_the_wrong_size", "image/apple.png",
                     [](const fs::path& f) {
                       fs::copy_file(f.parent_path().parent_path() / "hit.png", f,
                                     fs::copy_options::overwrite_existing);
                     },
                     "image/apple.png"},
        DamagedAsset{"text_as_wav", "Sounds/coin9.wav",
                     [](const fs::path& f) { overwrite(f, "RIFF? no.\n"); }, "Sounds/coin9.wav"},
        DamagedAsset{"missing_wav", "Sounds/applause.wav", [](const fs::path& f) { fs::remove(f); },
                     "missing"},
        DamagedAsset{"garbage_font", "Fonts/Ponderosa.ttf",
                     [](const fs::path& f) { overwrite(f, std::string(4096, '\x7f')); },
                     "Fonts/Ponderosa.ttf"}),
    [](const auto& info) { return std::string(info.param.name); });

class EnvironmentTest : public ::testing::Test {
 protected:
  EnvironmentTest() { fs::create_directories(data()); }
  fs::path data() const { return scratch.path() / "data"; }
  RunResult runWindow(std::vector<std::string> env, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--data-dir", data().string(), "--level", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    env.push_back("RO_MAX_FRAMES=30");
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return runBinary(args, scratch.path(), env);
  }
  TempDir scratch;
};

TEST_F(EnvironmentTest, NoDisplayStopsWithOneLine) {
  const RunResult r = runWindow({"SDL_VIDEODRIVER=no-such-video"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("no-such-video"), std::string::npos) << r.err;
}

TEST_F(EnvironmentTest, NoAudioDevicePlaysOnSilentlyAfterOneLine) {
  const RunResult r = runWindow({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=no-such-audio"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_NE(r.err.find("audio"), std::string::npos) << r.err;
  // Play went on: the level's set-up saved its number.
  EXPECT_NE(readFile(data() / "progress.txt").find("GAMELEVEL=1"), std::string::npos);
}

// The data folder's permissions only bind an unprivileged user; as root the test runs the game
// as "nobody" when the machine allows it.
TEST_F(EnvironmentTest, UnwritableDataFolderPlaysOnAfterOneLine) {
  std::vector<std::string> prefix;
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root without setpriv";
    prefix = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::others_exec | fs::perms::group_read |
                                        fs::perms::others_read);
  }
  fs::permissions(data(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::vector<std::string> args = prefix;
  args.insert(args.end(), {RO_BINARY, "--data-dir", data().string(), "--level", "1"});
  const RunResult r = runProgram(args, scratch.path(),
                                 {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                  "RO_MAX_FRAMES=30", "ASAN_OPTIONS=detect_leaks=0"});
  fs::permissions(data(), fs::perms::owner_all);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_NE(r.err.find(data().string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(data() / "progress.txt"));
}

}  // namespace
}  // namespace ro::headless::test
