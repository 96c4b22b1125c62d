/*
 * Checks that a shelf wrapped around another passes reads and writes through and reports each
 * write, in order, after the inner shelf holds it.
 */
#include "ro/bridge/watched_shelf.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ro/null/memory_shelf.h"

namespace ro::bridge {
namespace {

TEST(WatchedShelf, PassesEverythingOnAndTellsOfEachWriteOnceTheShelfHasIt) {
  null::MemoryShelf shelf;
  std::vector<std::pair<std::string, std::string>> told;
  WatchedShelf watched(shelf, [&](std::string_view name, std::string_view bytes) {
    // Reads the inner shelf, not the wrapper, so telling before storing would fail here.
    EXPECT_EQ(shelf.read(name, 100), std::string(bytes));  // already kept when told
    told.emplace_back(name, bytes);
  });
  watched.write("replays/level3-best.replay", "run");
  watched.write("replays/level3-last.replay", "run");
  EXPECT_EQ(watched.read("replays/level3-best.replay", 100), "run");
  EXPECT_EQ(watched.read("nothing", 100), std::nullopt);
  // Equal bytes under two names still give two reports.
  EXPECT_EQ(told,
            (std::vector<std::pair<std::string, std::string>>{
                {"replays/level3-best.replay", "run"}, {"replays/level3-last.replay", "run"}}));
}

}  // namespace
}  // namespace ro::bridge
