// The names a file shelf takes: whoever makes one, it stays inside the shelf's folder.
#include "ro/file_shelf.h"

#include <gtest/gtest.h>

#include <string>

namespace ro {
namespace {

TEST(ShelfNames, OnlyPlainRelativeNamesStayInsideTheShelf) {
  for (const char* good : {"replays/level3-best.replay", "a", "A_b-9.txt", "x/y/z"}) {
    EXPECT_TRUE(isShelfName(good)) << good;
  }
  const std::string tooLong(129, 'a');
  for (const std::string& bad :
       {std::string(), std::string("/etc/passwd"), std::string("../x"), std::string("a/../b"),
        std::string("a/./b"), std::string(".hidden"), std::string("a//b"), std::string("a/"),
        std::string("a\\b"), std::string("a b"), std::string("a\nb"), std::string("a\0b", 3),
        std::string("caf\xc3\xa9"), tooLong}) {
    EXPECT_FALSE(isShelfName(bad)) << bad;
  }
  EXPECT_TRUE(isShelfName(std::string(128, 'a')));
}

}  // namespace
}  // namespace ro
