#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "gated_file_ops.h"
#include "ro/file_store.h"
#include "ro/instrumented_file_ops.h"
#include "store_test_support.h"

namespace ro {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::readFile;
using testing::writeFile;

class BackgroundWriterTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileStore> openStore() {
    return std::make_unique<FileStore>(dir.path(),
                                       FileStoreOptions{.ops = &gate, .sink = log.sink()});
  }
  std::filesystem::path file() const { return dir / kProgressFileName; }

  testing::TempDir dir;
  testing::MessageLog log;
  InstrumentedFileOps counted;
  ro::test::GatedOps gate{counted};
};

TEST_F(BackgroundWriterTest, FlushReturnsWhileTheDiskIsBusyAndWaitIdleMakesTheFileCurrent) {
  auto store = openStore();
  gate.hold();
  store->setInt("SOUND", 1);
  // Run on the side so that a flush stuck on the disk fails the test instead of hanging it.
  auto flushed = std::async(std::launch::async, [&] { store->flush(); });
  const bool returned = flushed.wait_for(10s) == std::future_status::ready;
  if (!returned) gate.release();
  ASSERT_TRUE(returned) << "flush() waited for the disk";

  gate.waitUntilHeld();
  EXPECT_FALSE(std::filesystem::exists(file()));
  gate.release();
  store->waitIdle();
  EXPECT_EQ(readFile(file()), "SOUND=1\n");
}

TEST_F(BackgroundWriterTest, FlushesDuringASaveCoalesceIntoOneMoreSaveOfTheNewestValues) {
  auto store = openStore();
  gate.hold();
  store->setInt("TRY", 1);
  store->flush();
  gate.waitUntilHeld();
  for (int value = 2; value <= 100; ++value) {
    store->setInt("TRY", value);
    store->setInt("SOUND", value % 2);
    store->flush();
  }
  gate.release();
  store->waitIdle();
  EXPECT_EQ(counted.count(FileCall::kRename), 2);
  EXPECT_EQ(readFile(file()), "SOUND=0\nTRY=100\n");
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
}

TEST_F(BackgroundWriterTest, DestructorSavesTheFlushStillWaitingBehindABusySave) {
  auto store = openStore();
  gate.hold();
  store->setInt("TRY", 1);
  store->flush();
  gate.waitUntilHeld();
  store->setInt("TRY", 2);
  store->flush();

  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.release();
  });
  store.reset();
  opener.join();
  EXPECT_EQ(readFile(file()), "TRY=2\n");
}

TEST_F(BackgroundWriterTest, LastFlushBeforeExitIsOnDisk) {
  for (int value = 1; value <= 20; ++value) {
    auto store = openStore();
    EXPECT_EQ(store->getInt("TRY"), value - 1);
    store->setInt("TRY", value);
    store->flush();
  }
  EXPECT_EQ(readFile(file()), "TRY=20\n");
}

TEST_F(BackgroundWriterTest, WriterFailureIsReportedThroughTheSinkOnce) {
  auto store = openStore();
  counted.failAlways(FileCall::kWrite, ENOSPC);
  for (int value = 1; value <= 3; ++value) {
    store->setInt("TRY", value);
    store->flush();
    store->waitIdle();
  }
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(dir.names().empty());
  EXPECT_EQ(store->getInt("TRY"), 3);
}

// The disk fills during a clear and has room again a moment later: the writer retries by itself,
// so the clear and the best score reach the file though the game never changes a value again.
TEST_F(BackgroundWriterTest, ADiskThatFillsAndEmptiesDuringAClearGetsTheClearWithoutAnotherChange) {
  FileStore store(dir.path(), {.ops = &counted, .sink = log.sink(), .retry = {10ms, 40ms}});
  store.setInt("TRY", 3);
  store.flush();
  store.waitIdle();
  counted.failAlways(FileCall::kWrite, ENOSPC);
  store.setInt("LV1CLEAR", 1);
  store.setInt("TRY", 0);
  store.flush();
  store.setInt("NHIGH_SCORE", 5);
  store.flush();
  store.waitIdle();
  EXPECT_EQ(readFile(file()), "TRY=3\n");

  counted.clearFaults();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (readFile(file()) != "LV1CLEAR=1\nNHIGH_SCORE=5\nTRY=0\n" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(readFile(file()), "LV1CLEAR=1\nNHIGH_SCORE=5\nTRY=0\n");
  EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
  EXPECT_EQ(log.lines().size(), 1u);
}

// A disk that stops answering in the middle of a save cannot hold the game's end for ever: the
// end waits its bounded time, says the save had not finished, and returns.
TEST_F(BackgroundWriterTest, TheEndWaitsABoundedTimeForASaveStuckOnTheDisk) {
  // The writer is left behind on the disk, so what it uses must outlive the test, and the
  // process's end too: it may still be finishing that save while the process ends.
  static auto& stuck = *new ro::test::GatedOps(*new InstrumentedFileOps);
  auto store = std::make_unique<FileStore>(
      dir.path(), FileStoreOptions{.ops = &stuck, .sink = log.sink(), .finishWait = 100ms});
  stuck.hold();
  store->setInt("LV3CLEAR", 1);
  store->flush();
  stuck.waitUntilHeld();

  auto ended = std::async(std::launch::async, [&] { store.reset(); });
  const bool returned = ended.wait_for(10s) == std::future_status::ready;
  stuck.release();
  ASSERT_TRUE(returned) << "the end waited for the disk";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr("had not finished the save after 100 ms"));
  EXPECT_THAT(log.lines()[0], HasSubstr("LV3CLEAR=1"));
}

TEST_F(BackgroundWriterTest, DamagedFileIsWrittenBackCleanEvenIfNothingChanges) {
  writeFile(file(), "TRY=4\n#?\n");
  openStore().reset();
  EXPECT_EQ(readFile(file()), "TRY=4\n");
  EXPECT_EQ(readFile(dir / "progress.txt.bad-1"), "TRY=4\n#?\n");
}

TEST_F(BackgroundWriterTest, WaitIdleWithNothingHandedOverReturnsAtOnce) {
  auto store = openStore();
  store->waitIdle();
  FileStore synchronous(dir.path(), {.synchronous = true, .sink = log.sink()});
  synchronous.waitIdle();
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace ro
