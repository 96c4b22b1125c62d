#include "ro/bridge/fit_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ro::bridge {
namespace {

// A measure of fixed advances: "W" is wide, every other character (a UTF-8 sequence counts as
// one) narrow, so the cuts are easy to count.
float advances(std::string_view line) {
  float width = 0;
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xc0) == 0x80) continue;
    width += c == 'W' ? 18 : 8;
  }
  return width;
}

TEST(FitText, KeepsWhatFitsAndCutsTheRestAfterTheMostCharactersThatFitWithTheMark) {
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::string fitted;
  };
  const Case cases[] = {
      {"fits", "Player 1", 64, "Player 1"},
      {"exactly", "WWW", 54, "WWW"},
      {"empty", "", 10, ""},
      // 24 wide letters are 432 wide; with the mark (24) eight of them fit in 170.
      {"wide letters", std::string(24, 'W'), 170, std::string(8, 'W') + "..."},
      {"narrow after wide", "WWab", 50, "W..."},
      // "é" and "漢" are sequences of two and three bytes: a cut falls only between characters.
      {"never inside a character", "aé漢bcdefgh", 48, "aé漢..."},
      {"room for the mark only", "WWWW", 30, "..."},
      {"not even that", "WWWW", 5, "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fitted = fitToWidth(c.text, c.width, advances);
    EXPECT_EQ(fitted, c.fitted);
    EXPECT_EQ(fitToWidth(c.text, c.width, advances), fitted) << "the same every time";
  }
}

}  // namespace
}  // namespace ro::bridge
