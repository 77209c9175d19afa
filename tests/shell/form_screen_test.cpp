/*
 * Draws the form screen on a test terminal and compares it with rows put together here from the
 * same form. Each test fills the state's form, queues a key and then calls showForm, which draws,
 * waits and leaves the key in choiceKey. The tests look either at the screen captured at the wait
 * or at the console's own screen afterwards. Marks put there before the call show which places the
 * drawing leaves alone.
 */
#include "shell/form_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "form/new_form.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::FixedRandom;
using testing::Place;
using testing::screenWith;
using testing::TestPlatform;

// Placed at column 3, the five leading spaces bring A to column 8 and Z to column 58, right above
// the cells of the lines.
const std::string kHeader = "     A B C D E F G H I J K L M N O P Q R S T U V W X Y Z   label";

// A form whose cells name their place: line i, column j holds 'a' + (i + j) % 26.
Form patternForm() {
  Form form;
  for (int line = 0; line < 10; ++line) {
    for (int column = 1; column <= 26; ++column)
      form.cell(line, column) = static_cast<char>('a' + (line + column) % 26);
    form.label(line) = std::string(kLabelPool.substr(static_cast<std::size_t>(line) * 6, 6));
  }
  return form;
}

// The text the screen must show, as column, row and string. A line's label starts 1 + 4 + 52 + 2 =
// 59 characters after column 3, at column 62, and line i stands on row 4 + i.
std::vector<Place> formScreenPlaces(const Form& form) {
  std::vector<Place> places = {{3, 2, kHeader}, {3, 15, kHeader}};
  for (int line = 0; line < 10; ++line) {
    std::string text = std::to_string(line) + "    ";
    for (int column = 1; column <= 26; ++column) text += std::string{form.cell(line, column), ' '};
    text += "  " + form.label(line);
    places.push_back({3, 4 + line, text});
  }
  places.push_back({1, 18, "enter 0..9 to change a line"});
  places.push_back({1, 19, "      S,s to save the data"});
  places.push_back({1, 20, "      L,l to load new data"});
  places.push_back({1, 21, "      P,p to print the form"});
  places.push_back({1, 22, "      X to exit."});
  return places;
}

TEST(FormScreen, DrawsFormAndMenuAndWaitsAtColumnSevenOfRowSeventeen) {
  TestPlatform t;
  t.state.form = patternForm();
  t.terminal.type("q");
  showForm(t.state, t.platform);

  // The capture is made at the wait for a key, so the cursor checked below is where the user sees
  // it.
  const Screen& waiting = t.terminal.shown.back();
  expectScreen(waiting, screenWith(formScreenPlaces(t.state.form)));
  EXPECT_EQ(waiting.column(), 7);
  EXPECT_EQ(waiting.row(), 17);
  EXPECT_EQ(waiting.at(8, 4), 'b');    // line 0, column A
  EXPECT_EQ(waiting.at(58, 13), 'j');  // line 9, column Z
  EXPECT_EQ(waiting.rowText(4).substr(61, 6), "pin   ");
  EXPECT_EQ(t.state.choiceKey, 'q');
}

TEST(FormScreen, NewFormFromAFixedSequence) {
  TestPlatform t;
  t.random = FixedRandom(
      [](std::size_t i, std::uint16_t) -> std::uint16_t { return i == 0 ? 0 : static_cast<std::uint16_t>(i % 10); });
  newForm(t.state, t.platform);
  t.terminal.type("x");
  showForm(t.state, t.platform);
  std::vector<std::string> rows = screenWith(formScreenPlaces(t.state.form));
  // Index 3 is screen row 4, because the rows count from 0 here and from 1 on the screen.
  EXPECT_EQ(rows[3], "  0    1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6   pin" + std::string(16, ' '));
  expectScreen(t.terminal.shown[0], rows);
}

TEST(FormScreen, RewritesOnlyItsOwnPlaces) {
  TestPlatform t;
  t.state.form = patternForm();
  Screen& screen = t.console.screen();
  // Marks in every place the form screen leaves alone, and in places it owns.
  const std::vector<std::pair<int, int>> keep = {{1, 1},   {80, 1},  {1, 2},   {2, 2},  {67, 2},  {80, 2},
                                                 {1, 3},   {1, 4},   {2, 4},   {4, 4},  {7, 4},   {1, 14},
                                                 {40, 16}, {62, 17}, {80, 22}, {1, 23}, {79, 25}, {67, 15}};
  // The header covers columns 3 to 66, so column 66 is overwritten while 67 above stays. Column 80
  // of row 4 is reached by the 13 spaces after a six-letter label.
  const std::vector<std::pair<int, int>> own = {{3, 2}, {66, 2}, {3, 4}, {8, 4}, {80, 4}, {73, 9}, {1, 17}, {61, 22}};
  for (auto [column, row] : keep) {
    screen.moveCursor(column, row);
    screen.put('#');
  }
  for (auto [column, row] : own) {
    screen.moveCursor(column, row);
    screen.put('#');
  }
  t.terminal.type(" ");
  showForm(t.state, t.platform);
  for (auto [column, row] : keep) EXPECT_EQ(screen.at(column, row), '#') << column << "," << row;
  for (auto [column, row] : own) EXPECT_NE(screen.at(column, row), '#') << column << "," << row;
}

TEST(FormScreen, ShortLabelLineEndsAtSeventyFourPlusItsLength) {
  TestPlatform t;
  t.state.form = patternForm();
  t.state.form.label(2) = "ab";
  Screen& screen = t.console.screen();
  for (int column = 60; column <= 80; ++column) {
    screen.moveCursor(column, 6);
    screen.put('#');
  }
  t.terminal.type(" ");
  showForm(t.state, t.platform);
  // The label and 13 spaces cover columns 62 to 76; 77 to 80 keep what was there.
  EXPECT_EQ(screen.rowText(6).substr(59), "  ab" + std::string(13, ' ') + "####");
}

// The key is queued before the screen is drawn; drawing must neither drop it nor ask for a second
// one.
TEST(FormScreen, KeyTypedAheadIsTakenWithoutAnotherWait) {
  TestPlatform t;
  t.state.form = patternForm();
  t.terminal.type("5");
  showForm(t.state, t.platform);
  EXPECT_EQ(t.state.choiceKey, '5');
  EXPECT_EQ(t.terminal.keysTaken, 1);
  EXPECT_EQ(t.terminal.shown.size(), 1u) << "one wait, with the form shown before it";
}

}  // namespace
}  // namespace veradozi
