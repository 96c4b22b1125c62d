// The X server goes away while a save is on its way to the disk. Xlib's own handler ended the
// process on the spot (exit from inside the X library): the change was lost and its temporary
// file left. With the guard, the save completes first. A real X server (Xvfb) is killed under a
// real SDL window, in a child process, while the save is held at its fsync.
#include "ro/sdl/display_loss.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gated_file_ops.h"
#include "ro/file_store.h"
#include "temp_files.h"
#include "virtual_display.h"

namespace ro::sdl {
namespace {

using namespace std::chrono_literals;

// In the child: a window on `display`, a save held at the gate, and the event loop that will
// meet the lost connection. Tells the parent once the save is held; lets it go 300 ms after the
// parent says the server is dead.
[[noreturn]] void playAndSave(const std::string& display, const std::filesystem::path& dir,
                              int toParent, int fromParent) {
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  const int err = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(err, 2);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) ::_exit(70);
  SDL_Window* window = SDL_CreateWindow("display loss", 0, 0, 200, 100, 0);
  if (window == nullptr) ::_exit(71);

  // Locals, as in the game's window: exit() from inside Xlib would not destroy them.
  test::GatedOps gate(posixFileOps());
  FileStore store(dir, {.ops = &gate});
  DisplayLossGuard guard([&store] { store.finishSaving(); });
  if (!guard.installed()) ::_exit(72);
  gate.hold();
  store.setInt("LV1CLEAR", 1);
  store.flush();
  gate.waitUntilHeld();
  const char saving = 1;
  if (::write(toParent, &saving, 1) != 1) ::_exit(73);
  std::thread([fromParent, &gate] {
    char killed = 0;
    if (::read(fromParent, &killed, 1) == 1) std::this_thread::sleep_for(300ms);
    gate.release();
  }).detach();
  for (const auto end = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < end;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_Delay(5);
  }
  ::_exit(74);  // the lost display was never noticed
}

TEST(DisplayLoss, ASaveInFlightWhenTheXServerGoesAwayIsCompletedBeforeTheProcessEnds) {
  if (!test::haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  test::VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  test::TempDir dir;
  int up[2], down[2];
  ASSERT_EQ(::pipe(up), 0);
  ASSERT_EQ(::pipe(down), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(up[0]);
    ::close(down[1]);
    playAndSave(display.name(), dir.path(), up[1], down[0]);
  }
  ::close(up[1]);
  ::close(down[0]);
  char saving = 0;
  const bool held = ::read(up[0], &saving, 1) == 1;
  display.kill();
  const char killed = 1;
  if (held) {
    EXPECT_EQ(::write(down[1], &killed, 1), 1);
  }

  int status = 0;
  pid_t done = 0;
  for (const auto end = std::chrono::steady_clock::now() + 30s;
       (done = ::waitpid(child, &status, WNOHANG)) == 0 &&
       std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(10ms);
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the child never ended";
  }
  ::close(up[0]);
  ::close(down[1]);
  ASSERT_TRUE(held) << "the child could not start: " << test::readFile(dir / "stderr.txt");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(test::readFile(dir / "progress.txt"), "LV1CLEAR=1\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"progress.txt", "stderr.txt"}));
  EXPECT_EQ(test::readFile(dir / "stderr.txt"),
            "the display went away (the X server closed the connection); the game ends\n");
}

}  // namespace
}  // namespace ro::sdl
