#include "ro/null/null_services.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "ro/engine.h"
#include "ro/null/memory_store.h"

namespace ro::null {
namespace {

// The memory store must read back what was set (the course checker and the tests read the
// game's saves from it); the null store must keep nothing (the allocation benchmark counts on
// a store that never grows).
struct StoreCase {
  const char* name;
  std::function<std::unique_ptr<KeyValueStore>()> make;
  bool remembers;
};

class StoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreTest, AbsentKeysReadZeroAndWritesReadBackOnlyWhenKept) {
  const auto store = GetParam().make();
  EXPECT_EQ(store->getInt("LV1CLEAR"), 0);
  store->setInt("LV1CLEAR", 1);
  store->setInt("TRY", INT_MIN);
  store->setInt("TRY", INT_MAX);  // the last write wins
  store->flush();
  const bool kept = GetParam().remembers;
  EXPECT_EQ(store->getInt("LV1CLEAR"), kept ? 1 : 0);
  EXPECT_EQ(store->getInt("TRY"), kept ? INT_MAX : 0);
  EXPECT_EQ(store->getInt("LV1"), 0);  // a prefix of a stored key is another key
  EXPECT_EQ(store->getInt("lv1clear"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreTest,
    ::testing::Values(StoreCase{"Memory", [] { return std::make_unique<MemoryStore>(); }, true},
                      StoreCase{"Null", [] { return std::make_unique<NullStore>(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two engines over two bundles share nothing: each reads the clock of its own bundle, which a
// test may move, and the game's calls reach nothing.
TEST(NullServicesTest, EachEngineReadsItsOwnBundle) {
  NullServices first;
  NullServices second(42);
  Engine a("assets", first.services());
  Engine b("assets", second.services());
  EXPECT_EQ(a.clock().nowSeconds(), 1000);
  EXPECT_EQ(b.clock().nowSeconds(), 42);
  second.clock.seconds = 7;
  EXPECT_EQ(b.clock().nowSeconds(), 7);
  EXPECT_EQ(a.clock().nowSeconds(), 1000);
  b.store().setInt("TRY", 3);
  EXPECT_EQ(b.store().getInt("TRY"), 0);
  b.bridge().signIn();
  EXPECT_FALSE(b.bridge().isSignedIn());
  EXPECT_TRUE(b.display().hasView());
}

}  // namespace
}  // namespace ro::null
