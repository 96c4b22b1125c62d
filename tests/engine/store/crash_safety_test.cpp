#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ro/file_store.h"
#include "store_test_support.h"

namespace ro {
namespace {

// A thousand kills by default; RO_STORE_KILLS changes the count for a longer (or quick) run.
int killCount() {
  const char* text = std::getenv("RO_STORE_KILLS");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 1000;
}

// Runs in the forked child until it is killed: counts up from what is stored and tells the
// parent each value whose flush has returned.
[[noreturn]] void countForever(const std::string& dir, int ackFd) {
  FileStore store(dir, {.synchronous = true});
  int value = store.getInt("COUNTER");
  for (;;) {
    store.setInt("COUNTER", ++value);
    store.flush();
    if (::write(ackFd, &value, sizeof value) != sizeof value) ::_exit(1);
  }
}

// The last value the child acknowledged, or 0 when it never got that far.
int lastAcknowledged(int readFd) {
  std::vector<char> bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(readFd, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  const size_t whole = bytes.size() / sizeof(int);
  if (whole == 0) return 0;
  int value;
  std::memcpy(&value, bytes.data() + (whole - 1) * sizeof(int), sizeof value);
  return value;
}

TEST(CrashSafety, KillingASaverAtAnyMomentLeavesTheLastAcknowledgedValueOrTheNext) {
  testing::TempDir dir;
  testing::MessageLog log;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 4000);
  int onDisk = 0;

  const int kills = killCount();
  for (int round = 0; round < kills; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // No thread runs in this process here, so the child may allocate and do I/O freely.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      countForever(dir.path().string(), fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the counting child stopped by itself";
    const int acknowledged = std::max(onDisk, lastAcknowledged(fds[0]));
    ::close(fds[0]);

    FileStore check(dir.path(), {.synchronous = true, .sink = log.sink()});
    const int value = check.getInt("COUNTER");
    ASSERT_TRUE(value == acknowledged || value == acknowledged + 1)
        << "round " << round << ": file holds " << value << ", acknowledged " << acknowledged;
    ASSERT_TRUE(log.lines().empty()) << log.lines().front();
    for (const std::string& name : dir.names()) {
      ASSERT_EQ(name, "progress.txt") << "left after opening, round " << round;
    }
    onDisk = value;
  }
  EXPECT_GT(onDisk, 0) << "no save ever completed before a kill";
}

}  // namespace
}  // namespace ro
