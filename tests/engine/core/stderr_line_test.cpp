// Lines for the player on stderr: the program's name first, each line whole.
#include "ro/stderr_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ro {
namespace {

// The name is process-wide; every test leaves it as it found it (empty).
class StderrLineTest : public ::testing::Test {
 protected:
  // The destructor also runs after a failed assertion has left the test body early, so a name
  // cannot leak into the next test.
  ~StderrLineTest() override { setStderrProgramName(""); }
  // Runs write with stderr captured and returns the text. The capture covers the whole process, so
  // output of other threads is included, provided they have finished before write returns.
  static std::string written(const std::function<void()>& write) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(StderrLineTest, StartsWithTheProgramsNameOnceItIsSet) {
  const struct {
    const char* name;
    const char* line;
    const char* out;
  } cases[] = {
      {"", "no audio device: none; the game plays silently",
       "no audio device: none; the game plays silently\n"},
      {"robo-orchard", "no display: SDL could not open a window (x)",
       "robo-orchard: no display: SDL could not open a window (x)\n"},
      // A line that looks like a format is written as it is.
      {"robo-orchard", "RO_SCREENSHOT_AT should be SECONDS:FILE, not \"%s%n\"",
       "robo-orchard: RO_SCREENSHOT_AT should be SECONDS:FILE, not \"%s%n\"\n"},
      {"robo-orchard", "", "robo-orchard: \n"},
      // A path or a server's words may hold what a terminal acts on: shown, not sent.
      {"robo-orchard", "the data folder /tmp/a\x1b[2Jb\rc\x07 is in use",
       "robo-orchard: the data folder /tmp/a\\x1b[2Jb\\x0dc\\x07 is in use\n"},
      {"",
       "caf\xc3\xa9 \xff\xfe \xc2\x9b"
       "2J",
       "caf\xc3\xa9 \\xff\\xfe \\xc2\\x9b2J\n"},
  };
  for (const auto& c : cases) {
    setStderrProgramName(c.name);
    EXPECT_EQ(written([&] { writeStderrLine(c.line); }), c.out);
  }
}

TEST_F(StderrLineTest, LinesFromSeveralThreadsStayWhole) {
  setStderrProgramName("robo-orchard");
  constexpr int kThreads = 4, kLines = 200;
  const std::string text = written([] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        // With one-digit thread numbers all lines have the same length, so a line torn or mixed
        // with another fails the size check.
        const std::string line = "thread " + std::to_string(t) + std::string(100, 'x');
        for (int i = 0; i < kLines; ++i) writeStderrLine(line);
      });
    }
    // Joining here keeps every write inside the capture.
    for (auto& thread : threads) thread.join();
  });
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_TRUE(line.starts_with("robo-orchard: thread ")) << line;
    ASSERT_EQ(line.size(), std::string("robo-orchard: thread 0").size() + 100) << line;
  }
  // 4 × 200 = 800; a lost line or a stray break would change the count.
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
}  // namespace ro
