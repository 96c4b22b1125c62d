// The data folder's file shelf on the real file system: what it keeps, where, how it refuses a
// name that would leave its folder, and how a failing disk is told once while play goes on.
#include "ro/data_folder_shelf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dead_process.h"
#include "ro/instrumented_file_ops.h"
#include "temp_files.h"

namespace ro {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class DataFolderShelfTest : public ::testing::Test {
 protected:
  // The returned options point at this fixture's ops and told, so a shelf built from them must be
  // gone before the fixture is. The tests keep their shelf as a local, which ends first.
  DataFolderShelfOptions options(bool synchronous = false) {
    return {.synchronous = synchronous, .ops = &ops, .sink = [this](std::string_view line) {
              told.emplace_back(line);
            }};
  }
  TempDir data;
  InstrumentedFileOps ops;
  std::vector<std::string> told;
};

TEST_F(DataFolderShelfTest, WhatIsWrittenReadsBackAtOnceAndLandsUnderItsName) {
  // Both rounds share one folder, so the synchronous round starts with the background round's file
  // in place and has to replace it.
  for (const bool synchronous : {false, true}) {
    SCOPED_TRACE(synchronous ? "synchronous" : "background");
    {
      DataFolderShelf shelf(data.path(), options(synchronous));
      shelf.write("replays/level3-last.replay", "first\n");
      shelf.write("replays/level3-last.replay", "second\n");
      // In the background round the second write may not have reached the disk yet, so the read
      // has to give the newest bytes handed over, not what the file holds.
      EXPECT_EQ(shelf.read("replays/level3-last.replay", 100), "second\n");
    }  // the last write is on the disk once the shelf is gone
    EXPECT_EQ(readFile(data / "replays/level3-last.replay"), "second\n");
    const std::vector<std::string> inReplays = [&] {
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(data / "replays")) {
        names.push_back(e.path().filename().string());
      }
      return names;
    }();
    EXPECT_EQ(inReplays, std::vector<std::string>{"level3-last.replay"}) << "no temporary left";
  }
  EXPECT_TRUE(told.empty());
}

TEST_F(DataFolderShelfTest, ReadsFindNothingAbsentUnreadableOrTooLong) {
  writeFile(data / "kept.txt", std::string(100, 'x'));
  DataFolderShelf shelf(data.path(), options());
  EXPECT_EQ(shelf.read("kept.txt", 100), std::string(100, 'x'));
  // The limit is inclusive and nothing is cut short: 100 bytes pass a limit of 100, while a limit
  // of 99 gives nothing rather than the first 99 bytes.
  EXPECT_EQ(shelf.read("kept.txt", 99), std::nullopt);
  EXPECT_EQ(shelf.read("absent.txt", 100), std::nullopt);
  // The same read succeeded above, so the empty result can only come from this one injected error.
  ops.failNext(FileCall::kRead, EIO);
  EXPECT_EQ(shelf.read("kept.txt", 100), std::nullopt);
  shelf.write("long.txt", std::string(10, 'y'));
  EXPECT_EQ(shelf.read("long.txt", 9), std::nullopt) << "the bound holds for what it wrote too";
}

TEST_F(DataFolderShelfTest, ANameThatWouldLeaveTheFolderIsRefusedAndTold) {
  // The shelf's folder is one level down and does not exist yet, so "../outside.txt" names the
  // very file written next. That the folder is still absent at the end shows a refused name
  // creates nothing.
  DataFolderShelf shelf(data.path() / "inner", options(true));
  writeFile(data / "outside.txt", "kept");
  for (const char* name : {"../outside.txt", "/tmp/outside.txt", "a//b", ".hidden", "a\\b"}) {
    // Emptied for each name, so the count of one below belongs to this name alone: a refusal is
    // told every time, unlike a failing disk.
    told.clear();
    shelf.write(name, "overwritten");
    ASSERT_EQ(told.size(), 1u) << name;
    EXPECT_NE(told[0].find("it is not kept"), std::string::npos) << told[0];
    EXPECT_EQ(shelf.read(name, 100), std::nullopt) << name;
  }
  EXPECT_EQ(readFile(data / "outside.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(data / "inner"));
}

TEST_F(DataFolderShelfTest, AFailingDiskIsToldOnceAndTheBytesStayReadable) {
  // Synchronous, so a failure has already reached told when write() returns and can be counted
  // right away.
  DataFolderShelf shelf(data.path(), options(true));
  ops.failAlways(FileCall::kWrite, ENOSPC);
  shelf.write("replays/a.replay", "one\n");
  shelf.write("replays/a.replay", "two\n");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("replays/a.replay could not be saved in " + data.path().string()),
            std::string::npos)
      << told[0];
  EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
  // No write got through, so these bytes come from memory, and they are the newer of the two.
  EXPECT_EQ(shelf.read("replays/a.replay", 100), "two\n");
  ops.clearFaults();
  // This success ends the streak without a message, so the count goes from 1 to 2 only with the
  // failure after it.
  shelf.write("replays/a.replay", "three\n");
  EXPECT_EQ(readFile(data / "replays/a.replay"), "three\n");
  ops.failAlways(FileCall::kWrite, ENOSPC);
  shelf.write("replays/a.replay", "four\n");
  EXPECT_EQ(told.size(), 2u) << "a new streak of failures is told again";
}

// They used to be swept only by the next save of their own name, so those of a name never saved
// again stayed for good.
TEST_F(DataFolderShelfTest, TheStartSweepsTheTemporaryFilesOfKilledSaves) {
  std::filesystem::create_directories(data / "replays");
  const std::string killed = ".tmp-" + std::to_string(test::deadProcessId()) + "-1";
  // The parent process is running and is not this one, so its temporary file stands for a save
  // still under way elsewhere.
  const std::string live = ".tmp-" + std::to_string(::getppid()) + "-1";
  writeFile(data / ("replays/a.replay" + killed), "half a save");
  writeFile(data / ("replays/b.replay" + killed), "another file's");
  writeFile(data / ("replays/c.replay" + live), "a save in flight in a running process");
  // Nothing is written after this, so the removals checked below are the constructor's own work.
  DataFolderShelf shelf(data.path(), options(true));
  EXPECT_FALSE(std::filesystem::exists(data / ("replays/a.replay" + killed)));
  EXPECT_FALSE(std::filesystem::exists(data / ("replays/b.replay" + killed)));
  EXPECT_TRUE(std::filesystem::exists(data / ("replays/c.replay" + live)));
}

// A named pipe in a replay's place would hold the game at the panel, waiting for a writer.
TEST_F(DataFolderShelfTest, WhatIsNotAFileReadsAsNothingAtOnce) {
  std::filesystem::create_directories(data / "replays/a-folder.replay");
  // Opening a pipe to read normally blocks until someone opens it to write. Nobody does here, so a
  // plain open would hang the test at the last read.
  ASSERT_EQ(::mkfifo((data / "replays/a-fifo.replay").c_str(), 0600), 0);
  DataFolderShelf shelf(data.path(), options(true));
  EXPECT_EQ(shelf.read("replays/a-folder.replay", 100), std::nullopt);
  EXPECT_EQ(shelf.read("replays/a-fifo.replay", 100), std::nullopt);
}

}  // namespace
}  // namespace ro
