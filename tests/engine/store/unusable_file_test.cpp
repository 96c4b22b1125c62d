// What may stand where the progress file should be and is no file the game could read: a
// folder, a named pipe, a socket, a link; and an unreadable file that will not move. The store
// must not hang on it, must never replace it: what is not a file is kept aside unread, like a
// damaged file, and the game saves in its place; what can be neither read nor moved is left
// exactly as it is, nothing is saved over it this session, and the end names what is lost.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <thread>

#include "ro/file_store.h"
#include "ro/instrumented_file_ops.h"
#include "store_test_support.h"

namespace ro {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

void makeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the socket file stays
}

struct UnusableEntry {
  const char* name;
  std::function<void(const fs::path&)> make;
  fs::file_type type;
  const char* said;
  friend void PrintTo(const UnusableEntry& c, std::ostream* os) { *os << c.name; }
};

class UnusableEntryTest : public ::testing::TestWithParam<UnusableEntry> {
 protected:
  fs::path file() const { return dir / kProgressFileName; }

  // Opens the store on a thread of its own, so that one stuck in open() fails the test instead
  // of hanging it; a named pipe is then opened for writing, which lets the reader go.
  std::unique_ptr<FileStore> openWithoutHanging() {
    std::promise<std::unique_ptr<FileStore>> opened;
    auto result = opened.get_future();
    std::thread opener([&] {
      opened.set_value(std::make_unique<FileStore>(
          dir.path(), FileStoreOptions{.synchronous = true, .ops = &ops, .sink = log.sink()}));
    });
    if (result.wait_for(10s) != std::future_status::ready) {
      const int writer = ::open(file().c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      opener.join();
      ADD_FAILURE() << "opening the store waited on " << file();
      return nullptr;
    }
    opener.join();
    return result.get();
  }

  testing::TempDir dir;
  testing::MessageLog log;
  InstrumentedFileOps ops;
};

TEST_P(UnusableEntryTest, IsKeptAsideUnreadWithOneLineAndTheGameSavesInItsPlace) {
  const UnusableEntry& c = GetParam();
  c.make(file());
  auto store = openWithoutHanging();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr(file().string()));
  EXPECT_THAT(log.lines()[0], HasSubstr(c.said));
  EXPECT_THAT(log.lines()[0], HasSubstr("the original is kept as " + file().string() + ".bad-1"));
  EXPECT_EQ(fs::symlink_status(dir / "progress.txt.bad-1").type(), c.type);

  store->setInt("LV1CLEAR", 1);
  store->flush();
  store.reset();
  EXPECT_EQ(testing::readFile(file()), "LV1CLEAR=1\n");
  EXPECT_EQ(log.lines().size(), 1u) << log.lines().back();
  std::vector<std::string> names = dir.names();
  std::erase(names, "elsewhere.txt");  // what the link pointed at, untouched
  EXPECT_EQ(names, (std::vector<std::string>{"progress.txt", "progress.txt.bad-1"}));
  if (fs::exists(dir / "elsewhere.txt")) {
    EXPECT_EQ(testing::readFile(dir / "elsewhere.txt"), "LV9CLEAR=1\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UnusableEntryTest,
    ::testing::Values(
        // It used to be announced as "will be replaced at the next save", and every save then
        // failed with "Is a directory"; then it was left alone, and nothing was saved for good.
        UnusableEntry{"folder",
                      [](const fs::path& p) {
                        fs::create_directory(p);
                        testing::writeFile(p / "inside", "kept with it");
                      },
                      fs::file_type::directory, "is a folder, not a file"},
        // It used to block the start in open() for good.
        UnusableEntry{"namedPipe",
                      [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
                      fs::file_type::fifo, "is a named pipe (FIFO), not a file"},
        UnusableEntry{"socket", makeSocket, fs::file_type::socket, "is not a regular file"},
        // Read through, it showed whatever it pointed at; saved over, the link was gone.
        UnusableEntry{"symbolicLink",
                      [](const fs::path& p) {
                        testing::writeFile(p.parent_path() / "elsewhere.txt", "LV9CLEAR=1\n");
                        fs::create_symlink(p.parent_path() / "elsewhere.txt", p);
                      },
                      fs::file_type::symlink, "is a symbolic link, not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read is kept aside unread; when even that fails, replacing it could
// destroy what it holds, so it stays as it is and nothing is saved in its place.
TEST(UnreadableFile, ThatCannotBeKeptAsideIsNeverReplaced) {
  testing::TempDir dir;
  testing::MessageLog log;
  InstrumentedFileOps ops;
  const fs::path file = dir / kProgressFileName;
  testing::writeFile(file, "LV1CLEAR=1\nNHIGH_SCORE=9\n");
  ops.failNext(FileCall::kOpen, EACCES);    // the read
  ops.failNext(FileCall::kRename, EACCES);  // the move aside (a save's rename would pass)
  {
    FileStore store(dir.path(), {.synchronous = true, .ops = &ops, .sink = log.sink()});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0],
                HasSubstr("could not be read (" + std::string(std::strerror(EACCES))));
    EXPECT_THAT(log.lines()[0], HasSubstr("could not be kept aside"));
    EXPECT_THAT(log.lines()[0], HasSubstr("left as it is"));
    store.setInt("TRY", 1);
    store.flush();
  }
  EXPECT_EQ(testing::readFile(file), "LV1CLEAR=1\nNHIGH_SCORE=9\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"progress.txt"});
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_THAT(log.lines()[1], HasSubstr("these changes are lost: TRY=1"));
}

}  // namespace
}  // namespace ro
