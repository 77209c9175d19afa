/*
 * Holds the printout of a known form to text kept here, down to single bytes, and checks what a
 * print does to the screen, the waiting keys and the form itself. A form goes into the state of a
 * TestPlatform, printForm() runs on it, and the platform's printer, clock and terminal then show
 * what reached them. The known form and its expected printout describe the same data, so a change
 * to one needs the same change in the other.
 */
#include "files/print_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::Place;
using testing::screenWith;
using testing::TestPlatform;

// Line 0 holds the capitals, line 1 the small letters, line 2 digits with a
// short label, line 3 bytes above 127 at both ends and an empty label, lines
// 4 to 9 sevens.
Form everyKindOfCell() {
  Form form;
  // Each string must hold 26 characters, one for each column read by the loop below. In the last
  // one the # ends the escape \xE9 because it is no hex digit; a letter A to F in its place would
  // be taken into the escape.
  const std::string rows[4] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "01234567890123456789012345",
                               "\xE9########################\x80"};
  for (int line = 0; line < 10; ++line) {
    for (int column = 1; column <= 26; ++column) {
      // Columns count from 1 but string positions from 0, so column 26 takes rows[line][25].
      form.cell(line, column) = line < 4 ? rows[line][static_cast<std::size_t>(column - 1)] : '7';
    }
  }
  form.label(0) = "bank  ";
  form.label(1) = "mail12";
  // Labels print at their own length, without padding: this one ends its line four characters
  // sooner than "mail12".
  form.label(2) = "ab";
  form.label(3) = "";
  for (int line = 4; line < 10; ++line) form.label(line) = "line" + std::to_string(line) + " ";
  return form;
}

// Must stay above kPrintedKnownForm, which copies it: objects at namespace scope in one source
// file are initialised in the order of their definitions.
const std::string kDotted = "." + std::string(80, ' ') + ".";

// The printout of everyKindOfCell() on 7 March 2024, line by line.
const std::vector<std::string> kPrintedKnownForm = {
    "   ",
    kDotted,
    "   ",
    "           A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  label",
    "  ",
    "       0   A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  bank  ",
    "       1   a b c d e  f g h i j  k l m n o  p q r s t  u v w x y  z  mail12",
    "       2   0 1 2 3 4  5 6 7 8 9  0 1 2 3 4  5 6 7 8 9  0 1 2 3 4  5  ab",
    "       3   \xE9 # # # #  # # # # #  # # # # #  # # # # #  # # # # #  \x80  ",
    "       4   7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7  line4 ",
    "       5   7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7  line5 ",
    "       6   7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7  line6 ",
    "       7   7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7  line7 ",
    "       8   7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7  line8 ",
    "       9   7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7 7 7 7 7  7  line9 ",
    "   ",
    "           A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  3/7/124",
    "   ",
    kDotted,
    "   ",
};

// The last line gets its \r\n too, so {"a", "b"} becomes "a\r\nb\r\n".
std::string joinedWithLineEnds(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a job, split at each carriage return and line feed; the job
// must end with one.
std::vector<std::string> linesOf(const std::string& job) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For "ab\r\n\r\n" the first line end is found at 2 and the next at 4, which gives "ab" and an
  // empty line; start is then 6, the size, so no extra line follows. An empty job gives no lines.
  while (start < job.size()) {
    std::size_t end = job.find("\r\n", start);
    if (end == std::string::npos) {
      // Marks the test as failed and carries on, since the fatal ASSERT macros cannot be used in a
      // function that returns a value. The unfinished tail is left out of the result.
      ADD_FAILURE() << "the job does not end with a line end";
      break;
    }
    lines.push_back(job.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(PrintForm, SendsTheTwentyLinesOfTheFormAsOneJob) {
  TestPlatform t;
  t.state.form = everyKindOfCell();
  printForm(t.state, t.platform);

  // Fatal, because jobs[0] below would not exist if nothing had been printed.
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  // The widths the printout is made of: the dotted line, the header, a line
  // with a 6-character label, one with a 2-character label and one with none.
  const std::vector<std::string> lines = linesOf(t.printer.jobs[0]);
  ASSERT_EQ(lines.size(), 20u);
  // Up to the label a line takes 69 characters: 11 before the first column, 26 cells with a blank
  // after each (52), 5 more blanks between the groups and 1 more after Z. The header adds "label"
  // for 74, and labels of 6 and 2 characters give 75 and 71.
  EXPECT_EQ(lines[1].size(), 82u);
  EXPECT_EQ(lines[3].size(), 74u);
  EXPECT_EQ(lines[5].size(), 75u);
  EXPECT_EQ(lines[7].size(), 71u);
  EXPECT_EQ(lines[8].size(), 69u);
  EXPECT_EQ(linesOf(t.printer.jobs[0]), kPrintedKnownForm);
  // Byte for byte: nothing before, between or after the lines, no form feed.
  EXPECT_EQ(t.printer.jobs[0], joinedWithLineEnds(kPrintedKnownForm));
  EXPECT_EQ(t.clock.asked, 1);
}

TEST(PrintForm, DatesTheFooterWithMonthDayAndYearLess1900) {
  struct Case {
    std::uint16_t year, month, day;
    std::string printed;
  };
  // The year is not cut to two digits, so 1999 gives 99 but 2000 gives 100. Month and day carry no
  // leading zero.
  const Case cases[] = {
      {2024, 3, 7, "3/7/124"}, {1999, 12, 25, "12/25/99"}, {1999, 12, 31, "12/31/99"}, {2000, 1, 1, "1/1/100"}};
  for (const Case& c : cases) {
    TestPlatform t;
    t.state.form = everyKindOfCell();
    t.clock.year = c.year;
    t.clock.month = c.month;
    t.clock.day = c.day;
    printForm(t.state, t.platform);
    ASSERT_EQ(t.printer.jobs.size(), 1u);
    std::vector<std::string> lines = linesOf(t.printer.jobs[0]);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[16], "           A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  " + c.printed)
        << c.printed;
  }
}

TEST(PrintForm, EachPrintIsAWholeJobWithItsOwnDate) {
  TestPlatform t;
  t.state.form = everyKindOfCell();
  printForm(t.state, t.platform);
  // Nothing but the clock changes between the two prints, so a date kept from the first one would
  // show in the second job.
  t.clock.day = 8;
  printForm(t.state, t.platform);

  ASSERT_EQ(t.printer.jobs.size(), 2u);
  EXPECT_EQ(t.printer.jobs[0], joinedWithLineEnds(kPrintedKnownForm));
  std::vector<std::string> second = kPrintedKnownForm;
  second[16].replace(second[16].size() - 7, 7, "3/8/124");
  EXPECT_EQ(t.printer.jobs[1], joinedWithLineEnds(second));
  EXPECT_EQ(t.clock.asked, 2);
}

TEST(PrintForm, APrintThatSucceedsLeavesScreenFormAndKeysAlone) {
  TestPlatform t;
  t.state.form = everyKindOfCell();
  t.console.moveCursor(1, 18);
  t.console.writeText("      S,s to save the data");
  const Screen before = t.screen();
  // A key lies ready, so a print that wrongly waited for one would take it and be caught by
  // keysTaken.
  t.terminal.type("q");

  printForm(t.state, t.platform);

  EXPECT_EQ(t.printer.jobs.size(), 1u);
  EXPECT_EQ(t.screen(), before);
  EXPECT_EQ(t.terminal.keysTaken, 0);
  EXPECT_EQ(t.state.form, everyKindOfCell());
}

TEST(PrintForm, AFailedPrintSaysWhyWaitsForAKeyAndKeepsTheForm) {
  struct Case {
    Refusal refusal;
    std::string shown;  // after "Cannot print: "
  };
  const Case cases[] = {
      {{152, "lp: Error - no default destination available."},
       "lp: Error - no default destination available. (error 152)"},
      {{2, "lp: No such file or directory"}, "lp: No such file or directory (error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TestPlatform t;
    t.state.form = everyKindOfCell();
    t.printer.answer = c.refusal;
    // The menu in the dialogue area, and a row of the form above it.
    t.console.moveCursor(3, 4);
    t.console.writeText("0    A B C");
    // The marks cover columns 1 to 61 of the dialogue area. The expected screen has none of them,
    // so the area must be blanked before the message is written, while the form row above stays.
    for (int row = 17; row <= 22; ++row) {
      t.console.moveCursor(1, row);
      t.console.writeText(std::string(61, 'm'));
    }
    t.terminal.type("q");

    printForm(t.state, t.platform);

    ASSERT_FALSE(t.terminal.shown.empty());
    expectScreen(t.terminal.shown.back(), screenWith({{3, 4, "0    A B C"}, {4, 18, "Cannot print: " + c.shown}}));
    EXPECT_EQ(t.terminal.keysTaken, 1);
    EXPECT_EQ(t.state.form, everyKindOfCell());
  }
}

}  // namespace
}  // namespace veradozi
