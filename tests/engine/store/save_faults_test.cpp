#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "ro/file_store.h"
#include "ro/instrumented_file_ops.h"
#include "store_test_support.h"

namespace ro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::readFile;
using testing::writeFile;

std::string errorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

using namespace std::chrono_literals;

class SaveFaultTest : public ::testing::Test {
 protected:
  // By default a failed save waits an hour for its retry, so only a change or the end retries.
  FileStoreOptions options(RetryPolicy retry = {1h, 1h}) {
    return {.synchronous = true, .ops = &ops, .sink = log.sink(), .retry = retry};
  }
  std::filesystem::path file() const { return dir / kProgressFileName; }

  testing::TempDir dir;
  testing::MessageLog log;
  InstrumentedFileOps ops;
};

struct FaultCase {
  const char* name;
  FileCall call;
  int error;
  int nth = 1;
  size_t writeChunk = 0;
  bool renamed = false;  // the failure came after the new file was in place
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class SaveFaultCases : public SaveFaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SaveFaultCases, ReportsOnceKeepsPlayingAndRetriesUntilSaved) {
  const FaultCase& c = GetParam();
  // No pause: the very next flush retries.
  FileStore store(dir.path(), options({0ms, 0ms}));
  store.setInt("TRY", 1);
  store.flush();
  ops.limitWriteChunk(c.writeChunk);
  ops.failNext(c.call, c.error, c.nth);

  store.setInt("TRY", 2);
  store.flush();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr(dir.path().string()));
  EXPECT_THAT(log.lines()[0], HasSubstr(errorText(c.error)));
  if (c.renamed) {
    EXPECT_THAT(log.lines()[0], HasSubstr("saved"));
    EXPECT_THAT(log.lines()[0], ::testing::Not(HasSubstr("could not be saved")));
  } else {
    EXPECT_THAT(log.lines()[0], HasSubstr("kept in memory"));
  }
  EXPECT_EQ(readFile(file()), c.renamed ? "TRY=2\n" : "TRY=1\n");
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
  EXPECT_EQ(store.getInt("TRY"), 2);

  // The menu's next flush changes nothing, yet the failed save is tried again and goes through;
  // the flushes after it do no I/O. (The failed save used to be taken as handed over for good.)
  store.setInt("TRY", 2);
  store.flush();
  EXPECT_EQ(readFile(file()), "TRY=2\n");
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
  ops.resetCounts();
  for (int frame = 0; frame < 60; ++frame) {
    store.setInt("TRY", 2);
    store.flush();
  }
  EXPECT_EQ(ops.totalCount(), 0);

  store.setInt("TRY", 3);
  store.flush();
  EXPECT_EQ(readFile(file()), "TRY=3\n");
  EXPECT_EQ(log.lines().size(), 1u);

  // A failure after a success is a new streak and is told again.
  ops.failNext(c.call, c.error, c.nth);
  store.setInt("TRY", 4);
  store.flush();
  EXPECT_EQ(log.lines().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultCases,
    ::testing::Values(FaultCase{"writeNoSpace", FileCall::kWrite, ENOSPC},
                      FaultCase{"laterWriteNoSpace", FileCall::kWrite, ENOSPC, 3, 2},
                      FaultCase{"fsyncFails", FileCall::kFsync, EIO},
                      FaultCase{"closeFails", FileCall::kClose, EIO},
                      FaultCase{"renameAcrossDevices", FileCall::kRename, EXDEV},
                      FaultCase{"renameDenied", FileCall::kRename, EACCES},
                      FaultCase{"tempCreationDenied", FileCall::kOpen, EACCES},
                      FaultCase{"readOnlyFileSystem", FileCall::kOpen, EROFS},
                      FaultCase{"folderSyncFails", FileCall::kFsyncDir, EIO, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFaultTest, LongFailureStreakRetriesOnEveryRealChangeButSpeaksOnce) {
  FileStore store(dir.path(), options());
  store.setInt("TRY", 1);
  store.flush();
  ops.failAlways(FileCall::kWrite, ENOSPC);
  ops.resetCounts();

  for (int value = 2; value <= 6; ++value) {
    store.setInt("TRY", value);
    store.flush();
  }
  EXPECT_EQ(ops.count(FileCall::kWrite), 5);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(readFile(file()), "TRY=1\n");
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));

  ops.clearFaults();
  store.setInt("TRY", 7);
  store.flush();
  EXPECT_EQ(readFile(file()), "TRY=7\n");
}

// The menu flushes sixty times a second: while the disk stays full, its flushes wait for the
// retry's pause rather than try (and fail) every frame, but a real change is tried at once.
TEST_F(SaveFaultTest, FlushesWithNothingNewWaitForTheRetrysPause) {
  FileStore store(dir.path(), options());
  store.setInt("TRY", 1);
  store.flush();
  ops.failAlways(FileCall::kWrite, ENOSPC);
  store.setInt("LV1CLEAR", 1);
  store.flush();
  ops.resetCounts();
  for (int frame = 0; frame < 60; ++frame) store.flush();
  EXPECT_EQ(ops.totalCount(), 0);
  store.setInt("NHIGH_SCORE", 4);
  store.flush();
  EXPECT_EQ(ops.count(FileCall::kWrite), 1);
  EXPECT_EQ(log.lines().size(), 1u);
}

// A save that failed is made at the end, when the disk has room again by then; when it still
// cannot be made, one line says what the player loses, as KEY=VALUE.
TEST_F(SaveFaultTest, TheEndMakesTheFailedSaveOrNamesWhatIsLost) {
  {
    FileStore store(dir.path(), options());
    store.setInt("TRY", 1);
    store.flush();
    ops.failNext(FileCall::kWrite, ENOSPC);
    store.setInt("LV1CLEAR", 1);
    store.flush();
    EXPECT_EQ(readFile(file()), "TRY=1\n");
  }
  EXPECT_EQ(readFile(file()), "LV1CLEAR=1\nTRY=1\n");
  EXPECT_EQ(log.lines().size(), 1u);

  log.clear();
  {
    FileStore store(dir.path(), options());
    ops.failAlways(FileCall::kWrite, ENOSPC);
    store.setInt("LV2CLEAR", 1);
    store.setInt("NHIGH_SCORE2", 3);
    store.setInt("TRY", 1);  // unchanged: not lost
    store.flush();
  }
  EXPECT_EQ(readFile(file()), "LV1CLEAR=1\nTRY=1\n");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_THAT(log.lines()[1], HasSubstr("before the end"));
  EXPECT_THAT(log.lines()[1], HasSubstr(errorText(ENOSPC)));
  EXPECT_THAT(log.lines()[1], HasSubstr("these changes are lost: LV2CLEAR=1, NHIGH_SCORE2=3"));
  EXPECT_THAT(log.lines()[1], ::testing::Not(HasSubstr("TRY")));
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
}

TEST_F(SaveFaultTest, ShortWritesStillProduceTheWholeFile) {
  FileStore store(dir.path(), options());
  ops.limitWriteChunk(1);
  store.setInt("NHIGH_SCORE10", -2147483647);
  store.setInt("GAMELEVEL", 10);
  store.flush();
  EXPECT_EQ(readFile(file()), "GAMELEVEL=10\nNHIGH_SCORE10=-2147483647\n");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveFaultTest, DataFolderThatCannotBeCreatedIsReportedOnce) {
  FileStore store(dir / "missing" / "data", options());
  ops.failAlways(FileCall::kMkdir, EACCES);
  store.setInt("TRY", 1);
  store.flush();
  store.setInt("TRY", 2);
  store.flush();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr("creating the folder"));
  EXPECT_THAT(log.lines()[0], HasSubstr(errorText(EACCES)));
  EXPECT_TRUE(dir.names().empty());
  EXPECT_EQ(store.getInt("TRY"), 2);
}

// Root writes through a 0555 folder, so there the hook cases above carry the coverage.
bool folderRefusesWrites(const std::filesystem::path& folder) {
  const std::string probe = (folder / "probe").string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

TEST(ReadOnlyFolder, SaveFailsWithOneMessageAndTheOldFileIntact) {
  testing::TempDir dir;
  testing::MessageLog log;
  writeFile(dir / kProgressFileName, "TRY=1\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  if (!folderRefusesWrites(dir.path())) {
    GTEST_SKIP() << "running as root: a read-only folder does not stop writes here";
  }
  FileStore store(dir.path(), {.synchronous = true, .sink = log.sink()});
  store.setInt("TRY", 2);
  store.flush();
  store.setInt("TRY", 3);
  store.flush();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr(errorText(EACCES)));
  EXPECT_EQ(readFile(dir / kProgressFileName), "TRY=1\n");
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
  EXPECT_EQ(store.getInt("TRY"), 3);
}

}  // namespace
}  // namespace ro
