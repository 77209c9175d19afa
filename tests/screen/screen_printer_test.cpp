// A failing comparison of two screens shows both as rows of text, with the
// rows that differ (and the cursor, when it differs) marked.
#include "support/screen_printer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace veradozi {
namespace {

TEST(ScreenPrinter, FailingComparisonMarksTheRowsAndTheCursorThatDiffer) {
  Screen expected;
  Screen actual;
  actual.moveCursor(5, 3);
  actual.write("abc");
  expected.moveCursor(5, 3);
  expected.write("abd");
  actual.moveCursor(1, 25);
  actual.put(0xDB);  // a full block: shown as its glyph, not as a byte

  const std::string blank(80, ' ');
  // The two rows that differ, as each side shows them, and a row alike.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), ">  3 |    abc" + blank.substr(7) + "|");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), ">  3 |    abd" + blank.substr(7) + "|");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), "> 25 |\u2588" + blank.substr(1) + "|");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), "\n   2 |" + blank + "|");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), "> cursor at column 2, row 25");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), "> cursor at column 8, row 3");
}

TEST(ScreenPrinter, OneScreenPrintsItsRowsUnmarked) {
  Screen screen;
  screen.write("hello");
  const std::string printed = ::testing::PrintToString(screen);
  EXPECT_NE(printed.find("\n  cursor at column 6, row 1\n   1 |hello"), std::string::npos) << printed;
  EXPECT_EQ(printed.find(">"), std::string::npos) << printed;
}

}  // namespace
}  // namespace veradozi
