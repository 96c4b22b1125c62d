// The lock holds while the game runs. The data folder removed under a running game used to be
// made again by its next save, silently and without its lock: a second game could then start on
// it, and the first game's end wrote over the second's clear.
#include "ro/data_folder_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ro/data_folder_shelf.h"
#include "ro/file_store.h"
#include "store_test_support.h"

namespace ro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DataFolderGuardTest : public ::testing::Test {
 protected:
  DataFolderGuardTest() { fs::create_directories(data); }
  testing::TempDir scratch;
  const fs::path data = scratch / "data";
  testing::MessageLog log;
};

// No other game came: the folder is locked again, said once, and everything the game holds is
// saved anew, the values left unchanged since as well.
TEST_F(DataFolderGuardTest, ARemovedFolderIsLockedAgainAndEverythingIsSavedAnew) {
  DataFolderLock lock(data);
  ASSERT_TRUE(lock.held());
  DataFolderGuard guard(data, lock, log.sink());
  FileStore store(data, {.synchronous = true, .ops = &guard, .sink = log.sink()});
  DataFolderShelf shelf(data, {.synchronous = true, .ops = &guard, .sink = log.sink()});
  guard.onMadeAgain([&] {
    store.saveAgain();
    shelf.saveAgain();
  });
  store.setInt("LV1CLEAR", 1);
  store.flush();
  shelf.write("replays/level1-best.replay", "the best run\n");
  ASSERT_TRUE(log.lines().empty());

  fs::remove_all(data);
  store.setInt("TRY", 2);
  store.flush();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr((data / "data.lock").string() + " was removed"));
  EXPECT_THAT(log.lines()[0], HasSubstr("locked the folder again"));
  EXPECT_TRUE(DataFolderLock(data).takenByAnother()) << "a second game is stopped again";
  shelf.write("replays/level2-last.replay", "a later run\n");  // the next write also resaves
  store.finishSaving();
  shelf.finishSaving();
  EXPECT_EQ(testing::readFile(data / "progress.txt"), "LV1CLEAR=1\nTRY=2\n");
  EXPECT_EQ(testing::readFile(data / "replays/level1-best.replay"), "the best run\n");
  EXPECT_EQ(log.lines().size(), 1u);
}

// Another game took the folder in the meantime: nothing more is written there, so its files stay
// its own; the end says what this game could not keep.
TEST_F(DataFolderGuardTest, AFolderAnotherGameTookIsNeverWrittenOver) {
  DataFolderLock lock(data);
  DataFolderGuard guard(data, lock, log.sink());
  FileStore store(data, {.synchronous = true, .ops = &guard, .sink = log.sink()});
  store.setInt("TRY", 1);
  store.flush();

  fs::remove_all(data);
  fs::create_directories(data);
  const DataFolderLock other(data);  // the second game
  ASSERT_TRUE(other.held());
  testing::writeFile(data / "progress.txt", "LV5CLEAR=1\n");

  store.setInt("TRY", 2);
  store.flush();
  store.setInt("LV2CLEAR", 1);
  store.flush();
  store.finishSaving();
  EXPECT_TRUE(guard.lost());
  EXPECT_EQ(testing::readFile(data / "progress.txt"), "LV5CLEAR=1\n");
  const auto lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_THAT(lines[0], HasSubstr("another Robo Orchard"));
  EXPECT_THAT(lines[0], HasSubstr("nothing more is saved there this session"));
  EXPECT_THAT(lines.back(), HasSubstr("these changes are lost: LV2CLEAR=1, TRY=2"));
}

}  // namespace
}  // namespace ro
