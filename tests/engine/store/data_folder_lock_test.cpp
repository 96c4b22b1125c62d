#include "ro/data_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "store_test_support.h"

namespace ro {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderLock, OneHolderAtATimeAndTheSecondLearnsWhoHoldsIt) {
  testing::TempDir dir;
  {
    DataFolderLock first(dir.path());
    ASSERT_TRUE(first.held()) << first.problem();
    EXPECT_FALSE(first.takenByAnother());
    EXPECT_EQ(testing::readFile(dir / kDataFolderLockName), std::to_string(::getpid()) + "\n");

    // flock locks belong to an open file, so a second one in this process meets the first.
    DataFolderLock second(dir.path());
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.takenByAnother());
    EXPECT_EQ(second.holder(), ::getpid());
    EXPECT_TRUE(second.problem().empty());

    DataFolderLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_TRUE(DataFolderLock(dir.path()).takenByAnother());
  }
  EXPECT_TRUE(DataFolderLock(dir.path()).held());
}

// However the holder ends (here SIGKILL, with no chance to clean up), the folder is free again:
// a lock file left behind holds nothing.
TEST(DataFolderLock, IsFreedWhenItsProcessIsKilled) {
  testing::TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    DataFolderLock lock(dir.path());
    const char byte = lock.held() ? 1 : 0;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(byte, 1);
  {
    DataFolderLock meanwhile(dir.path());
    EXPECT_TRUE(meanwhile.takenByAnother());
    EXPECT_EQ(meanwhile.holder(), holder);
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(fs::exists(dir / kDataFolderLockName));
  EXPECT_TRUE(DataFolderLock(dir.path()).held());
}

// Something planted in the lock file's place is not followed, waited on or written through; it
// used to turn the lock off, so a second game could start. It is kept aside, told, and the lock
// made in its place.
TEST(DataFolderLock, WhatIsPlantedInItsPlaceIsKeptAsideAndTheLockStillHolds) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> plant;
    fs::file_type type;
    const char* said;
  } cases[] = {
      {"link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "elsewhere", p); },
       fs::file_type::symlink, "a symbolic link"},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       fs::file_type::fifo, "a named pipe"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory,
       "a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path lockFile = dir / kDataFolderLockName;
    testing::writeFile(dir / "elsewhere", "not yours\n");
    c.plant(lockFile);
    DataFolderLock lock(dir.path());  // returns at once
    EXPECT_TRUE(lock.held()) << lock.problem();
    EXPECT_TRUE(lock.stillHeld());
    EXPECT_NE(lock.note().find(c.said), std::string::npos) << lock.note();
    EXPECT_NE(lock.note().find(lockFile.string() + ".bad-1"), std::string::npos) << lock.note();
    EXPECT_EQ(fs::symlink_status(dir / "data.lock.bad-1").type(), c.type);
    EXPECT_EQ(fs::symlink_status(lockFile).type(), fs::file_type::regular);
    EXPECT_EQ(testing::readFile(dir / "elsewhere"), "not yours\n");
    EXPECT_TRUE(DataFolderLock(dir.path()).takenByAnother());
  }
}

// The folder removed (or its lock file) while the game holds it: the lock no longer holds.
TEST(DataFolderLock, KnowsWhenItsFileIsNoLongerTheOneAtThePath) {
  testing::TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directory(data);
  DataFolderLock lock(data);
  ASSERT_TRUE(lock.stillHeld());
  fs::remove_all(data);
  EXPECT_FALSE(lock.stillHeld());
  fs::create_directory(data);
  DataFolderLock other(data);
  EXPECT_TRUE(other.held()) << "nothing stops another game now: the guard must notice first";
  EXPECT_FALSE(lock.stillHeld());
}

}  // namespace
}  // namespace ro
