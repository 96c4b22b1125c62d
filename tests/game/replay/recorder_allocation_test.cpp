// A tick of steady play allocates nothing, and a touch's end comes in such a tick (the robot let
// go, a key released): recording it must not allocate either. This binary counts every global
// operator new, so it is a test program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "levels/level_table.h"
#include "replay/run_recorder.h"

namespace {
long allocations = 0;
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace game {
namespace {

// Touches held at once, begun and ended in these orders, many times over.
TEST(RecorderAllocation, NoTouchEndAllocates) {
  const struct {
    const char* name;
    std::vector<int> order;  // touch ids: a first mention begins the touch, a second ends it
  } cases[] = {
      {"one touch at a time", {0, 0}},
      {"two held, ended in order", {0, 1, 0, 1}},
      {"two held, ended the other way", {0, 1, 1, 0}},
      {"four held at once (keys, pads and the mouse)", {0, 1, 2, 3, 3, 1, 2, 0}},
  };
  for (const auto& c : cases) {
    RunRecorder recorder;
    recorder.start(*levelRecord(10), 0, {});
    std::int64_t tick = 1;
    for (int round = 0; round < 500; ++round) {
      std::vector<bool> held(4, false);
      for (const int id : c.order) {
        const long before = allocations;
        recorder.touch(tick++, !held[id], {id, {400, 240}});
        if (held[id]) {
          ASSERT_EQ(allocations, before)
              << c.name << ": the end of touch " << id << " in round " << round;
        }
        held[id] = !held[id];
      }
    }
    const auto replay = recorder.finish(tick, 0, false);
    ASSERT_TRUE(replay) << c.name;
    EXPECT_EQ(replay->events.size(), 500 * c.order.size()) << c.name;
  }
}

}  // namespace
}  // namespace game
