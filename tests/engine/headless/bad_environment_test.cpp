// A broken install or a hostile machine, as the real binary meets it: each damaged asset, a
// missing display, no audio device and a data folder that cannot be written. Every case gives
// one clear line naming the culprit; files and display stop the start before any window opens,
// while audio and the data folder let play go on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "run_binary.h"

namespace ro::headless::test {
namespace {

// What a start that decodes nothing it should not stays below. AddressSanitizer's shadow and
// quarantine alone take most of 200 MB, so its builds allow more; the 400 MB of a decoded huge
// picture (more under the sanitizer) stay far above either.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kCheckMemoryLimitKb = 300 * 1024;
#else
constexpr long kCheckMemoryLimitKb = 200 * 1024;
#endif

namespace fs = std::filesystem;

void truncateTo(const fs::path& file, std::uintmax_t bytes) { fs::resize_file(file, bytes); }

// A real, valid PNG of w × h black pixels at one bit each: a few hundred kilobytes on disk for
// hundreds of megabytes once decoded.
void writeHugePng(const fs::path& file, std::uint32_t w, std::uint32_t h) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto chunk = [&](const char* type, const std::string& data) {
    std::string bytes(type, 4);
    bytes += data;
    std::string framed;
    be32(framed, static_cast<std::uint32_t>(data.size()));
    framed += bytes;
    be32(framed, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size())));
    out << framed;
  };
  out << std::string("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  be32(header, w);
  be32(header, h);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, no interlace
  chunk("IHDR", header);
  // Each row: the filter byte and the packed pixels, all zero.
  const std::string row(1 + (w + 7) / 8, '\0');
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  std::string compressed;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint32_t y = 0; y <= h; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      compressed.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", compressed);
  chunk("IEND", "");
}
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
  // And nothing was decoded that the header already showed to be wrong: the 20000 × 20000
  // picture below takes 400 MB as the decoder holds it, the whole check a few tens.
  EXPECT_LT(r.peakMemoryKb, kCheckMemoryLimitKb) << "kB at the peak";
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
        // Refused by the size in its header, before anything decodes it.
        DamagedAsset{"huge_png", "image/bg/bg.png",
                     [](const fs::path& f) { writeHugePng(f, 20000, 20000); },
                     "is 20000 x 20000, the game needs 800 x 480"},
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
  EXPECT_TRUE(r.err.starts_with("robo-orchard: no display: ")) << r.err;
  EXPECT_NE(r.err.find("no-such-video"), std::string::npos) << r.err;
}

TEST_F(EnvironmentTest, NoAudioDevicePlaysOnSilentlyAfterOneLine) {
  const RunResult r = runWindow({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=no-such-audio"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_TRUE(r.err.starts_with("robo-orchard: no audio device: ")) << r.err;
  // Play went on: the level's set-up saved its number.
  EXPECT_NE(readFile(data() / "progress.txt").find("GAMELEVEL=1"), std::string::npos);
}

// The data folder's permissions only bind an unprivileged user; as root the test runs the game
// as "nobody" when the machine allows it.
TEST_F(EnvironmentTest, UnwritableDataFolderPlaysOnAndTellsWhatIsLostAtTheEnd) {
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
  // The first failed save, and at the end what could still not be written.
  std::istringstream lines(r.err);
  std::vector<std::string> said;
  for (std::string line; std::getline(lines, line);) said.push_back(line);
  ASSERT_EQ(said.size(), 2u) << r.err;
  for (const std::string& line : said) {
    EXPECT_TRUE(line.starts_with("robo-orchard: progress could not be saved in " + data().string()))
        << line;
  }
  EXPECT_NE(said[1].find("these changes are lost: GAMELEVEL=1, TRY=1"), std::string::npos)
      << said[1];
  EXPECT_FALSE(fs::exists(data() / "progress.txt"));
}

// Whatever part of the game tells it (the store, the leaderboard, the window loop, the script
// runner), a line on stderr starts with the program's name and keeps its own wording after it.
struct Complaint {
  const char* name;
  std::vector<std::string> args;  // "@NAME" is a file of the scratch folder
  std::vector<std::string> env;
  std::vector<std::pair<std::string, std::string>> files;  // written first, relative to scratch
  const char* said;                                        // a part of the lines after the name
};

class ComplaintTest : public ::testing::TestWithParam<Complaint> {
 protected:
  TempDir scratch;
};

TEST_P(ComplaintTest, EveryLineStartsWithTheProgramsName) {
  const Complaint& c = GetParam();
  fs::create_directories(scratch.path() / "data");
  for (const auto& [file, text] : c.files) overwrite(scratch.path() / file, text);
  std::vector<std::string> args = {"--data-dir", (scratch.path() / "data").string()};
  for (const std::string& a : c.args) {
    args.push_back(a.starts_with('@') ? (scratch.path() / a.substr(1)).string() : a);
  }
  std::vector<std::string> env = c.env;
  env.insert(env.end(),
             {"SDL_VIDEODRIVER=offscreen", "RO_MAX_FRAMES=30", "ASAN_OPTIONS=detect_leaks=0"});
  const RunResult r = runBinary(args, scratch.path(), env);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.back(), '\n') << r.err;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("robo-orchard: ")) << line;
  }
  EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
}

const std::vector<std::string> kHeadless = {"--headless", "--script", "@run.script"};
const std::vector<std::string> kWindow = {"--level", "1"};

INSTANTIATE_TEST_SUITE_P(
    Lines, ComplaintTest,
    ::testing::Values(Complaint{"damaged_progress_file",
                                kHeadless,
                                {},
                                {{"run.script", "tick\n"},
                                 {"data/progress.txt", "LV1CLEAR=1\nnot a line\n"}},
                                "progress file "},
                      Complaint{"damaged_leaderboard_file",
                                kWindow,
                                {},
                                {{"data/leaderboard.txt", "no tabs here\n"}},
                                "leaderboard file "},
                      Complaint{"script_screenshot_that_cannot_be_written",
                                kHeadless,
                                {},
                                {{"run.script", "tick\nscreenshot no-such-folder/shot.png\n"}},
                                "run.script:2: cannot write screenshot no-such-folder/shot.png"},
                      Complaint{"bad_screenshot_setting",
                                kWindow,
                                {"RO_SCREENSHOT_AT=soon"},
                                {},
                                "RO_SCREENSHOT_AT should be SECONDS:FILE, not \"soon\""},
                      Complaint{"window_screenshot_that_cannot_be_written",
                                kWindow,
                                {"RO_SCREENSHOT_AT=0:no-such-folder/shot.png"},
                                {},
                                "cannot write screenshot no-such-folder/shot.png"},
                      Complaint{"bad_first_present_descriptor",
                                kWindow,
                                {"RO_FIRST_PRESENT_FD=seven"},
                                {},
                                "RO_FIRST_PRESENT_FD should be a file descriptor, not \"seven\""},
                      Complaint{"verbose_window", kWindow, {"RO_VERBOSE=1"}, {}, "renderer: "}),
    [](const auto& info) { return std::string(info.param.name); });

// Hostile input through the real binary: files that are not files, a disk that fills up. Each
// run ends by itself with one line naming the culprit: a FIFO once blocked the game in open()
// for good (the window then no longer heard SIGTERM or SIGINT), and a screenshot that hit a
// full disk left a truncated PNG behind an exit status of 0.
struct Hostile {
  const char* name;
  std::vector<std::string> args;  // "{scratch}" stands for the scratch folder, here and below
  std::vector<std::string> env;
  std::vector<std::pair<std::string, std::string>> files;  // written first, relative to scratch
  std::vector<std::string> fifos;                          // made first, relative to scratch
  bool smallDisk;  // files may grow to 32 KB only (writes beyond fail as on a full disk)
  int status;
  std::string said;  // a part of the one line
};

std::string expanded(std::string text, const fs::path& scratch) {
  for (auto at = text.find("{scratch}"); at != std::string::npos; at = text.find("{scratch}")) {
    text.replace(at, 9, scratch.string());
  }
  return text;
}

class HostileTest : public ::testing::TestWithParam<Hostile> {
 protected:
  HostileTest() {
    fs::create_directories(scratch.path() / "data");
    fs::create_directories(shots());
    // What a screenshot replaces must stay whole when the new picture cannot be written.
    overwrite(shots() / "shot.png", "the picture before");
  }
  fs::path shots() const { return scratch.path() / "shots"; }
  TempDir scratch;
};

TEST_P(HostileTest, EndsByItselfWithOneLineAndLeavesNoPartialFile) {
  const Hostile& c = GetParam();
  for (const auto& [file, text] : c.files) {
    overwrite(scratch.path() / file, expanded(text, scratch.path()));
  }
  for (const std::string& fifo : c.fifos) {
    ASSERT_EQ(::mkfifo((scratch.path() / fifo).c_str(), 0600), 0) << fifo;
  }
  std::vector<std::string> args;
  if (c.smallDisk) {
    // Ignored, SIGXFSZ leaves the write to fail with EFBIG, as a full disk fails it with ENOSPC;
    // the limit is in 512-byte blocks.
    args = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$@\"", "sh"};
  }
  args.insert(args.end(), {RO_BINARY, "--data-dir", (scratch.path() / "data").string()});
  for (const std::string& a : c.args) args.push_back(expanded(a, scratch.path()));
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
                                  "RO_MAX_FRAMES=30", "ASAN_OPTIONS=detect_leaks=0"};
  for (const std::string& e : c.env) env.push_back(expanded(e, scratch.path()));
  const RunResult r = runProgram(args, scratch.path(), env, std::chrono::seconds(30));

  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_TRUE(r.err.starts_with("robo-orchard: ")) << r.err;
  EXPECT_NE(r.err.find(expanded(c.said, scratch.path())), std::string::npos) << r.err;
  EXPECT_TRUE(readFile(shots() / "shot.png") == "the picture before")
      << "the picture the screenshot was to replace was lost";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(shots())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {"shot.png"};
  for (const std::string& fifo : c.fifos) {
    if (fifo.starts_with("shots/")) expected.push_back(fifo.substr(6));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << "nothing half-written is left beside the screenshot";
}

const std::vector<std::string> kRunScript = {"--headless", "--script", "{scratch}/run.script"};
const std::vector<std::string> kWindowLevel = {"--level", "1"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileTest,
    ::testing::Values(
        Hostile{"settings_file_is_a_fifo_headless",
                plus(kRunScript, {"--settings", "{scratch}/settings.fifo"}),
                {},
                {{"run.script", "tick\n"}},
                {"settings.fifo"},
                false,
                2,
                "--settings: cannot read the settings file {scratch}/settings.fifo: not a regular "
                "file"},
        Hostile{"settings_file_is_a_fifo_window",
                {"--settings", "{scratch}/settings.fifo"},
                {},
                {},
                {"settings.fifo"},
                false,
                2,
                "--settings: cannot read the settings file {scratch}/settings.fifo: not a regular "
                "file"},
        Hostile{"script_screenshot_onto_a_fifo",
                kRunScript,
                {},
                {{"run.script", "tick\nscreenshot {scratch}/shots/shot.fifo\n"}},
                {"shots/shot.fifo"},
                false,
                1,
                "run.script:2: cannot write screenshot {scratch}/shots/shot.fifo: not a regular "
                "file"},
        Hostile{"window_screenshot_onto_a_fifo",
                kWindowLevel,
                {"RO_SCREENSHOT_AT=0:{scratch}/shots/shot.fifo"},
                {},
                {"shots/shot.fifo"},
                false,
                1,
                "cannot write screenshot {scratch}/shots/shot.fifo: not a regular file"},
        Hostile{"script_screenshot_onto_dev_full",
                kRunScript,
                {},
                {{"run.script", "tick\nscreenshot /dev/full\n"}},
                {},
                false,
                1,
                "run.script:2: cannot write screenshot /dev/full: not a regular file"},
        Hostile{"script_screenshot_onto_a_full_disk",
                plus(kRunScript, {"--level", "1"}),
                {},
                {{"run.script", "tick\nscreenshot {scratch}/shots/shot.png\n"}},
                {},
                true,
                1,
                "run.script:2: cannot write screenshot {scratch}/shots/shot.png: File too large "
                "(while writing the temporary file)"},
        Hostile{"window_screenshot_onto_a_full_disk",
                kWindowLevel,
                {"RO_SCREENSHOT_AT=0:{scratch}/shots/shot.png"},
                {},
                {},
                true,
                1,
                "cannot write screenshot {scratch}/shots/shot.png: File too large (while writing "
                "the temporary file)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ro::headless::test
