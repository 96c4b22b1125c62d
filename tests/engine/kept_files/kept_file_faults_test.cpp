// The one fault table: every file the game keeps (ro::keptFiles(), the code's own list) meets
// every hostile variant a user, another editor or a failing disk can leave, through its real
// owner (tools/soak/kept_file_drills.h). In every cell: no crash, no hang, at most one line,
// nothing lost: whatever stood there is still there or kept aside as "<name>.bad-N", and the
// file holds what the game holds once it ends. A file added to the list joins the table, and
// fails it until it has a drill. Each cell runs in a child process of its own, so a crash or a
// hang is one failed cell; mode 000 is tried as "nobody", for whom it binds.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kept_file_drills.h"
#include "ro/forwarding_file_ops.h"
#include "ro/kept_files.h"
#include "temp_files.h"

namespace {

namespace fs = std::filesystem;
using drills::Drill;

constexpr uid_t kNobody = 65534;

// A disk that refuses every write for a while: full (ENOSPC from write), or read-only (EROFS
// from every call that would change the folder), as a real one does: reads go on.
class FailingDisk final : public ro::ForwardingFileOps {
 public:
  enum class Fault { kNone, kFull, kReadOnly };
  Fault fault = Fault::kNone;

  int open(const std::string& path, int flags, mode_t mode) override {
    if (writes(flags) && refused()) return -1;
    return ForwardingFileOps::open(path, flags, mode);
  }
  ssize_t write(int fd, const void* buffer, size_t size) override {
    if (fault == Fault::kFull) {
      errno = ENOSPC;
      return -1;
    }
    return ForwardingFileOps::write(fd, buffer, size);
  }
  int rename(const std::string& from, const std::string& to) override {
    return refused() ? -1 : ForwardingFileOps::rename(from, to);
  }
  int unlink(const std::string& path) override {
    return refused() ? -1 : ForwardingFileOps::unlink(path);
  }
  int mkdir(const std::string& path, mode_t mode) override {
    return refused() ? -1 : ForwardingFileOps::mkdir(path, mode);
  }

 private:
  static bool writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }
  bool refused() {
    if (fault != Fault::kReadOnly) return false;
    errno = EROFS;
    return true;
  }
};

struct Variant {
  const char* name;
  // Puts it where the drill's file goes; `sample` is a good copy of the file.
  std::function<void(const fs::path& file, const std::string& sample)> plant;
  // A copy the game must read as the sample, without a word.
  bool readAsTheSample = false;
  bool asNobody = false;
  FailingDisk::Fault fault = FailingDisk::Fault::kNone;  // from the start to before the end
};

void writeBytes(const fs::path& file, const std::string& bytes) {
  ro::test::writeFile(file, bytes);
}

std::string crlfWithMark(const std::string& text) {
  std::string out = "\xEF\xBB\xBF";
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string garbage() {
  std::mt19937 random(20240917);
  std::string bytes(3000, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

const std::vector<Variant>& variantTable() {
  static const std::vector<Variant> all = {
      {"garbage", [](const fs::path& f, const std::string&) { writeBytes(f, garbage()); }},
      {"truncated",
       [](const fs::path& f, const std::string& s) { writeBytes(f, s.substr(0, s.size() / 2)); }},
      {"crlf_and_byte_order_mark",
       [](const fs::path& f, const std::string& s) { writeBytes(f, crlfWithMark(s)); }, true},
      {"empty", [](const fs::path& f, const std::string&) { writeBytes(f, ""); }},
      // Read whole, 2 GB took the process past 4 GB.
      {"huge_sparse",
       [](const fs::path& f, const std::string& s) {
         writeBytes(f, s);
         fs::resize_file(f, std::uintmax_t{2} << 30);
       }},
      {"named_pipe",
       [](const fs::path& f, const std::string&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
      {"folder",
       [](const fs::path& f, const std::string&) {
         fs::create_directory(f);
         writeBytes(f / "inside", "kept with it");
       }},
      // Written through, the link sent the game's bytes to a file elsewhere.
      {"symbolic_link_out",
       [](const fs::path& f, const std::string& s) {
         writeBytes(f.parent_path() / "elsewhere", s);
         fs::create_symlink(f.parent_path() / "elsewhere", f);
       }},
      {"mode_000",
       [](const fs::path& f, const std::string& s) {
         writeBytes(f, s);
         fs::permissions(f, fs::perms::none);
       },
       false, true},
      {"disk_full_then_free", [](const fs::path& f, const std::string& s) { writeBytes(f, s); },
       true, false, FailingDisk::Fault::kFull},
      {"read_only_then_writable", [](const fs::path& f, const std::string& s) { writeBytes(f, s); },
       true, false, FailingDisk::Fault::kReadOnly},
  };
  return all;
}

// What stood at `file` before the game came, to find it again afterwards.
struct Original {
  fs::file_type type;
  std::string bytes;  // of a file; for a link, where it points
};

Original originalAt(const fs::path& file) {
  const fs::file_type type = fs::symlink_status(file).type();
  if (type == fs::file_type::symlink) return {type, fs::read_symlink(file).string()};
  if (type != fs::file_type::regular) return {type, ""};
  std::error_code ec;
  if (fs::file_size(file, ec) > (std::uintmax_t{1} << 20)) return {type, "(huge)"};
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::add, ec);
  Original o{type, ro::test::readFile(file)};
  return o;
}

bool holds(const fs::path& file, const Original& original) {
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() != original.type) return false;
  if (original.type == fs::file_type::symlink) return fs::read_symlink(file) == original.bytes;
  if (original.type != fs::file_type::regular) return true;
  if (original.bytes == "(huge)") return fs::file_size(file, ec) > (std::uintmax_t{1} << 20);
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::add, ec);
  return ro::test::readFile(file) == original.bytes;
}

// Where the original is now: at its place, or kept aside beside it; empty when nowhere.
std::string whereIs(const fs::path& file, const Original& original) {
  if (holds(file, original)) return file.string();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(file.filename().string() + ".bad-") && holds(e.path(), original)) {
      return e.path().string();
    }
  }
  return "";
}

// Root is "nobody" from here on: file modes bind.
bool becomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// A file left root's shows in the case that needs it; the fortified build wants the results
// looked at all the same.
void giveToNobody(const fs::path& dir) {
  (void)!::chown(dir.c_str(), kNobody, kNobody);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    (void)!::lchown(e.path().c_str(), kNobody, kNobody);
  }
}

// The cell, in the child: what went wrong, one problem a line.
std::vector<std::string> playCell(const Drill& drill, const Variant& variant, const fs::path& data,
                                  const Original& original) {
  std::vector<std::string> problems;
  std::vector<std::string> told;
  const ro::MessageSink sink = [&](std::string_view line) { told.emplace_back(line); };
  const bool isLock = drill.file == &ro::kDataLockFile;
  if (isLock && variant.fault == FailingDisk::Fault::kFull) {
    // The lock is not written through the file calls: a file-size limit of zero makes its
    // writes fail as a full disk does.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  if (isLock && variant.fault == FailingDisk::Fault::kReadOnly && ::geteuid() == 0) {
    // Likewise: the folder made read-only, for a user it binds.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    if (!becomeNobody()) return {"cannot become nobody"};
  }
  FailingDisk disk;
  disk.fault = variant.fault;
  {
    const auto session = drill.start(data, disk, sink);
    session->change(7);
    disk.fault = FailingDisk::Fault::kNone;  // the disk recovers before the game ends
    session->end();
    const std::string reads = drill.reads(data);
    const std::string keeps = session->keeps();
    if (reads != keeps) {
      problems.push_back("the file holds \"" + reads.substr(0, 300) + "\" where the game holds \"" +
                         keeps.substr(0, 300) + "\"");
    }
  }
  // The lines the change itself tells in a sound folder are not the variant's.
  const std::size_t own = static_cast<std::size_t>(drill.linesPerChange);
  const std::size_t allowed =
      own + (variant.readAsTheSample && variant.fault == FailingDisk::Fault::kNone ? 0 : 1);
  if (told.size() > allowed) {
    for (const std::string& line : told) problems.push_back("told: " + line);
  }
  const fs::path file = data / drill.file->example;
  // A file the game read without a word (or a sound one on a failing disk) is carried on in what
  // it keeps, which holds as the file above.
  const bool readAndCarriedOn = original.type == fs::file_type::regular &&
                                (told.size() == own || variant.fault != FailingDisk::Fault::kNone);
  if (!drill.replacedBySaves && !readAndCarriedOn && whereIs(file, original).empty()) {
    problems.push_back("what stood at " + file.string() + " is gone, neither there nor kept aside");
  }
  if (fs::exists(file.parent_path() / "elsewhere") &&
      ro::test::readFile(file.parent_path() / "elsewhere") != drill.sample) {
    problems.push_back("the file a link pointed at was written");
  }
  // Refused unread: a 2 GB file must cost nothing like its size.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  if (usage.ru_maxrss > 200 * 1024) {
    problems.push_back("used " + std::to_string(usage.ru_maxrss / 1024) + " MB");
  }
  return problems;
}

class KeptFileFaults : public ::testing::TestWithParam<const Variant*> {};

TEST_P(KeptFileFaults, EveryKeptFileHoldsWithoutACrashAHangOrALossAndSaysOneLineAtMost) {
  const Variant& variant = *GetParam();
  if (variant.asNobody && ::geteuid() == 0 && !fs::exists("/etc/passwd")) GTEST_SKIP();
  for (const ro::KeptFile& kept : ro::keptFiles()) {
    SCOPED_TRACE(std::string(kept.name));
    const Drill* drill = drills::drillFor(kept);
    ASSERT_NE(drill, nullptr) << "a kept file without a drill (tools/soak/kept_file_drills.cpp)";
    ro::test::TempDir scratch;
    const fs::path data = scratch / "data";
    const fs::path file = data / kept.example;
    fs::create_directories(file.parent_path());
    variant.plant(file, drill->sample);
    const bool nobody = ::geteuid() == 0 && variant.asNobody;
    if (nobody || (::geteuid() == 0 && variant.fault == FailingDisk::Fault::kReadOnly)) {
      fs::permissions(scratch.path(),
                      fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      giveToNobody(data);
    }
    const Original original = originalAt(file);
    if (variant.asNobody) fs::permissions(file, fs::perms::none);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      ::alarm(20);  // a hang ends the cell
      std::vector<std::string> problems;
      if (nobody && !becomeNobody()) {
        problems.push_back("cannot become nobody");
      } else {
        problems = playCell(*drill, variant, data, original);
      }
      for (const std::string& p : problems) {
        const std::string line = p + "\n";
        if (::write(pipe[1], line.data(), line.size()) < 0) break;
      }
      ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      ADD_FAILURE() << (WTERMSIG(status) == SIGALRM ? "hung" : "crashed with signal ")
                    << (WTERMSIG(status) == SIGALRM ? "" : std::to_string(WTERMSIG(status)));
    }
    EXPECT_EQ(said, "");
  }
}

std::vector<const Variant*> variants() {
  std::vector<const Variant*> all;
  for (const Variant& v : variantTable()) all.push_back(&v);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Variants, KeptFileFaults, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param->name); });

// The kill soak's bounded version (tools/soak's kept-file-soak makes 300 a file and more): each
// kept file's owner killed with SIGKILL at random moments of its writes, then the next start
// finds every file whole, every acknowledged change there, and the player's id the same.
TEST(KeptFileKills, EveryFileIsWholeAndNothingAcknowledgedIsLost) {
  for (const ro::KeptFile& kept : ro::keptFiles()) {
    SCOPED_TRACE(std::string(kept.name));
    const Drill* drill = drills::drillFor(kept);
    ASSERT_NE(drill, nullptr);
    const drills::KillReport report =
        drills::killAtRandom(*drill, {.kills = 24,
                                      .roundsPerFolder = 8,
                                      .longestPause = std::chrono::microseconds(8000),
                                      .seed = 20240917});
    EXPECT_EQ(report.failure, std::nullopt);
    EXPECT_EQ(report.kills, 24);
  }
}

}  // namespace
