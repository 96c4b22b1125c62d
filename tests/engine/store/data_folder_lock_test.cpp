#include "ro/data_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

// Something planted in the lock file's place is not followed, waited on or written through; the
// game is told why it has no lock and may go on.
TEST(DataFolderLock, WhatIsPlantedInItsPlaceIsNeitherFollowedNorWaitedOn) {
  testing::TempDir dir;
  const fs::path lockFile = dir / kDataFolderLockName;
  testing::writeFile(dir / "elsewhere", "not yours\n");
  fs::create_symlink(dir / "elsewhere", lockFile);
  DataFolderLock linked(dir.path());
  EXPECT_FALSE(linked.held());
  EXPECT_FALSE(linked.takenByAnother());
  EXPECT_NE(linked.problem().find(lockFile.string()), std::string::npos) << linked.problem();
  EXPECT_EQ(testing::readFile(dir / "elsewhere"), "not yours\n");

  fs::remove(lockFile);
  ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0);
  DataFolderLock piped(dir.path());  // returns at once
  EXPECT_FALSE(piped.held());
  EXPECT_NE(piped.problem().find("not a regular file"), std::string::npos) << piped.problem();
}

}  // namespace
}  // namespace ro
