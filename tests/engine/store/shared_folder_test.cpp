// A store opening in a folder where another process is saving all the while, as a second game
// started on the same data folder did before the folder was locked (main/ refuses that now; the
// store must still not break a save in flight). Opening used to delete the other's temporary
// file: of 300 starts, 143 made a save of the other fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "ro/file_store.h"
#include "store_test_support.h"

namespace ro {
namespace {

constexpr int kStarts = 1000;

std::atomic<bool> stopSaving{false};

// In the forked child: saves a new value again and again until SIGTERM (or 60 s), then exits
// with the number of failures it was told, at most 100.
[[noreturn]] void saveUntilTold(const std::string& dir, int readyFd) {
  ::signal(SIGTERM, [](int) { stopSaving = true; });
  int failures = 0;
  {
    FileStore store(dir, {.synchronous = true,
                          .sink = [&failures](std::string_view) { ++failures; },
                          .retry = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)}});
    const char ready = 1;
    if (::write(readyFd, &ready, 1) != 1) ::_exit(101);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int value = 1; !stopSaving && std::chrono::steady_clock::now() < deadline; ++value) {
      store.setInt("COUNTER", value);
      store.flush();
    }
  }
  ::_exit(std::min(failures, 100));
}

TEST(SharedFolder, OpeningNeverBreaksTheSaveOfAnotherProcess) {
  testing::TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // No thread runs in this process here, so the child may allocate and do I/O freely.
  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    ::close(ready[0]);
    saveUntilTold(dir.path().string(), ready[1]);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);

  testing::MessageLog log;
  for (int start = 0; start < kStarts; ++start) {
    FileStore opened(dir.path(), {.synchronous = true, .sink = log.sink()});
  }
  ::kill(saver, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of the other process that failed";
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
}  // namespace ro
