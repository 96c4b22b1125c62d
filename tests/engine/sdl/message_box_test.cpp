// The text of the box a start that stops puts on the screen.
#include "ro/sdl/message_box.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ro/utf8.h"

namespace ro::sdl {
namespace {

std::size_t charactersIn(std::string_view line) {
  std::size_t n = 0;
  while (!line.empty() && popCodePoint(line)) ++n;
  return n;
}

// A long line ran off a 1024-pixel screen, and the box stopped at the first byte of a path that
// was not UTF-8.
TEST(MessageBox, TheLineIsBrokenAtSpacesAndShownAsStderrShowsIt) {
  const std::string path = "/home/ana/\xc3\xa9t\xc3\xa9/\xff\x1b[2J/data";
  const std::string line = "the data folder " + path +
                           " is in use by another Robo Orchard (process 4242); close that game "
                           "first, or start this one with another --data-dir";
  const std::string text = messageBoxText(line);
  std::istringstream lines(text);
  std::string joined;
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count) {
    EXPECT_LE(charactersIn(l), kMessageBoxColumns + 1) << l;
    EXPECT_EQ(firstBadUtf8(l), std::nullopt) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_GE(count, 3);
  EXPECT_EQ(joined, shownText(line)) << "only spaces became line breaks";
  EXPECT_NE(text.find("/home/ana/\xc3\xa9t\xc3\xa9/\\xff\\x1b[2J/data"), std::string::npos) << text;
  EXPECT_EQ(messageBoxText("short"), "short");
}

}  // namespace
}  // namespace ro::sdl
