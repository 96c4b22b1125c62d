// A quiet spell on stderr (while a chatty library starts) must not swallow a line that another
// thread writes meanwhile, such as the store's writer reporting a failed save.
#include "../../../engine/sdl/src/quiet_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "ro/stderr_line.h"

namespace ro::sdl {
namespace {

// Points fd 2 at a file for the test's lifetime and reads back what reached it.
class CapturedStderr {
 public:
  CapturedStderr() : path_(std::string(::testing::TempDir()) + "quiet-stderr.txt") {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CapturedStderr() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST(QuietStderrTest, ALineFromAnotherThreadWaitsForTheSpellAndIsSeen) {
  CapturedStderr captured;
  std::thread writer;
  {
    QuietStderr quiet;
    std::fprintf(stderr, "library chatter\n");
    writer = std::thread([] { writeStderrLine("progress could not be saved"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  writer.join();
  const std::string text = captured.text();
  EXPECT_EQ(text.find("library chatter"), std::string::npos);
  EXPECT_NE(text.find("progress could not be saved\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace ro::sdl
