/*
 * Checks the 80 by 25 text screen: where the cursor goes, what the cells hold after wrapping and
 * scrolling, and which rows count as changed for a renderer. Columns and rows are counted from 1,
 * while strings and cell lists taken from the screen are indexed from 0, so column 75 is index 74.
 * Two tables of small actions drive the cursor and changed-row tests, each action on a screen of
 * its own. The remaining tests write text and read it back by row, by cell or as a whole.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/screen_printer.h"

namespace veradozi {
namespace {

// An action for a new screen, whose cursor starts at column 1, row 1, and the place where the
// cursor must end up.
struct CursorCase {
  const char* name;
  std::function<void(Screen&)> act;
  int column;
  int row;
};

// GoogleTest finds this through the namespace of CursorCase; without it a failure would show the
// raw bytes of the struct.
void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

// Empty, because it only ties this suite to its parameter type.
class CursorRules : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorRules, LeaveTheCursorWhereTheConsoleSays) {
  Screen screen;
  GetParam().act(screen);
  EXPECT_EQ(screen.column(), GetParam().column);
  EXPECT_EQ(screen.row(), GetParam().row);
}

// The case names become part of the test names, so they must be unique and free of spaces. The
// wrap happens with the 80th character and not with the one after it: 80 characters end at column
// 1 of row 2, and 94 leave 14 there, which puts the cursor at column 15.
INSTANTIATE_TEST_SUITE_P(
    Screen, CursorRules,
    ::testing::Values(CursorCase{"WriteAdvancesOneColumnPerCharacter", [](Screen& s) { s.write("abc"); }, 4, 1},
                      CursorCase{"ColumnEightyWrapsToNextRow", [](Screen& s) { s.write(std::string(80, 'x')); }, 1, 2},
                      CursorCase{"WrapContinuesOnNextRow", [](Screen& s) { s.write(std::string(94, 'x')); }, 15, 2},
                      CursorCase{"LineEndingAtColumnEightyMovesOnTwice",
                                 [](Screen& s) {
                                   // This already moves the cursor to row 2, so the line ending
                                   // after it goes on to row 3 and is not absorbed by the wrap.
                                   s.write(std::string(80, 'x'));
                                   s.newLine();
                                 },
                                 1, 3},
                      CursorCase{"NewLineOnLastRowStaysOnLastRow",
                                 [](Screen& s) {
                                   s.moveCursor(5, 25);
                                   // There is no row 26 to go to: the screen scrolls and the
                                   // cursor stays on row 25, at column 1.
                                   s.newLine();
                                 },
                                 1, 25},
                      CursorCase{"LastCellWrapsByScrolling",
                                 [](Screen& s) {
                                   s.moveCursor(80, 25);
                                   // The wrap from the last cell scrolls at once, not when the
                                   // next character comes.
                                   s.put('z');
                                 },
                                 1, 25},
                      CursorCase{"MoveToCorners", [](Screen& s) { s.moveCursor(80, 25); }, 80, 25},
                      CursorCase{"MoveOffRightIsIgnored",
                                 [](Screen& s) {
                                   // Starts away from the edge so that ignoring the next move
                                   // differs from clamping it, which would give column 80.
                                   s.moveCursor(10, 5);
                                   s.moveCursor(81, 5);
                                 },
                                 10, 5},
                      CursorCase{"MoveBelowIsIgnored",
                                 [](Screen& s) {
                                   s.moveCursor(10, 5);
                                   // Clamping would end on row 25; the whole move has to be
                                   // dropped.
                                   s.moveCursor(10, 26);
                                 },
                                 10, 5},
                      CursorCase{"MoveToZeroIsIgnored",
                                 [](Screen& s) {
                                   s.moveCursor(10, 5);
                                   // Each of these two moves has one good coordinate. Taking just
                                   // that one would shift the cursor, here to row 1.
                                   s.moveCursor(0, 1);
                                   s.moveCursor(1, 0);
                                 },
                                 10, 5},
                      CursorCase{"ClearHomesTheCursor",
                                 [](Screen& s) {
                                   s.moveCursor(40, 20);
                                   s.clear();
                                 },
                                 1, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Screen, WrappedTextFillsTheNextRowFromColumnOne) {
  Screen screen;
  // Columns 75 to 80 hold six characters, so "012345" stays on row 3 and "6789" goes to row 4.
  screen.moveCursor(75, 3);
  screen.write("0123456789");
  EXPECT_EQ(screen.rowText(3).substr(74), "012345");
  // The blank after the 9 shows that nothing more was written on the row.
  EXPECT_EQ(screen.rowText(4).substr(0, 5), "6789 ");
}

TEST(Screen, ScrollingMovesEveryRowUpAndBlanksTheLast) {
  Screen screen;
  // Gives each row its own text, so a row that moved can be recognised. None of the texts reaches
  // column 80, so the loop itself does not scroll.
  for (int row = 1; row <= Screen::kRows; ++row) {
    screen.moveCursor(1, row);
    screen.write("row " + std::to_string(row));
  }
  screen.moveCursor(1, 25);
  screen.newLine();
  // The blank after the 2 matters: without it "row 20" to "row 25" would match as well.
  EXPECT_EQ(screen.rowText(1).substr(0, 6), "row 2 ");
  EXPECT_EQ(screen.rowText(24).substr(0, 6), "row 25");
  EXPECT_EQ(screen.rowText(25), std::string(80, ' '));
  // Exactly one scroll, which also shows that the 25 writes before it caused none.
  EXPECT_EQ(screen.scrollCount(), 1u);
}

TEST(Screen, WritingTheLastCellScrollsAfterIt) {
  Screen screen;
  screen.moveCursor(1, 1);
  screen.write("top");
  screen.moveCursor(80, 25);
  screen.put('z');
  // The z was written on row 25 and then carried up to row 24 by the scroll that followed it.
  EXPECT_EQ(screen.at(80, 24), 'z');
  // The text "top" has left the screen, as the first row is lost in a scroll.
  EXPECT_EQ(screen.rowText(1).substr(0, 3), "   ");
  EXPECT_EQ(screen.rowText(25), std::string(80, ' '));
}

TEST(Screen, WriteAfterIgnoredMoveLandsAtTheOldCursor) {
  Screen screen;
  screen.moveCursor(10, 25);
  screen.moveCursor(25, 26);  // below the screen: ignored
  screen.write("name");
  // Index 9 is column 10, where the first move left the cursor. Had the column of the ignored move
  // been taken, the text would start at column 25.
  EXPECT_EQ(screen.rowText(25).substr(9, 4), "name");
}

TEST(Screen, EveryByteIsKeptAsIs) {
  Screen screen;
  // Control bytes such as 10 and 13 have to fill a cell like the others; if they moved the cursor,
  // the bytes after them would land elsewhere.
  for (int b = 0; b < 256; ++b) screen.put(static_cast<unsigned char>(b));
  for (int b = 0; b < 256; ++b) {
    // Byte 100 is at column 100 % 80 + 1 = 21 of row 100 / 80 + 1 = 2.
    EXPECT_EQ(screen.at(b % 80 + 1, b / 80 + 1), b);
  }
}

// Which rows count as changed once the renderer has taken the screen: a
// row the renderer is not told of is a row it leaves as it was.
struct ChangeCase {
  const char* name;
  // Runs with the cursor at column 16, row 3, where the test's own write has left it.
  std::function<void(Screen&)> act;
  std::uint32_t rows;  // bit 0 is row 1
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedRows : public ::testing::TestWithParam<ChangeCase> {};

// Something is written and then forgotten before the action, so the rows found at the end come
// from the action alone.
TEST_P(ChangedRows, NameEveryRowWrittenSinceTheRendererTookTheScreen) {
  Screen screen;
  screen.moveCursor(10, 3);
  screen.write("before");
  screen.forgetChanges();
  EXPECT_EQ(screen.changedRows(), 0u);
  GetParam().act(screen);
  EXPECT_EQ(screen.changedRows(), GetParam().rows);
}

// The bit of a row as changedRows gives it: row(7) | row(8) is 0x40 | 0x80 = 0xC0. The row must be
// at least 1, since a shift by a negative count is undefined.
constexpr std::uint32_t row(int r) { return 1u << (r - 1); }

INSTANTIATE_TEST_SUITE_P(Screen, ChangedRows,
                         ::testing::Values(ChangeCase{"NothingWritten", [](Screen&) {}, 0},
                                           ChangeCase{"CursorMovesAndLineEndsChangeNoRow",
                                                      [](Screen& s) {
                                                        s.moveCursor(80, 24);
                                                        // Goes from row 24 to row 25 without a scroll, so no
                                                        // cell changes.
                                                        s.newLine();
                                                        s.moveCursor(5, 5);
                                                      },
                                                      0},
                                           ChangeCase{"APutMarksItsRow", [](Screen& s) { s.put('x'); }, row(3)},
                                           ChangeCase{"TheSameByteAgainStillMarksItsRow",
                                                      [](Screen& s) {
                                                        s.moveCursor(10, 3);
                                                        // The cell already holds this b, the first letter of
                                                        // "before". A row is marked for being written, not
                                                        // for looking different.
                                                        s.put('b');
                                                      },
                                                      row(3)},
                                           ChangeCase{"AWrapMarksBothRows",
                                                      [](Screen& s) {
                                                        s.moveCursor(79, 7);
                                                        // Only a and b fit on row 7; c wraps to row 8, which
                                                        // must be marked too.
                                                        s.write("abc");
                                                      },
                                                      row(7) | row(8)},
                                           ChangeCase{"WritesOnRowsOneAndTwentyFive",
                                                      [](Screen& s) {
                                                        s.moveCursor(1, 1);
                                                        s.put('a');
                                                        s.moveCursor(1, 25);
                                                        s.put('z');
                                                      },
                                                      row(1) | row(25)},
                                           ChangeCase{"AClearMarksEveryRow", [](Screen& s) { s.clear(); },
                                                      Screen::kAllRows},
                                           ChangeCase{"AScrollMarksEveryRow",
                                                      [](Screen& s) {
                                                        s.moveCursor(1, 25);
                                                        // Nothing is written, but the scroll moves the text
                                                        // of the rows, so the renderer has to draw them all
                                                        // again.
                                                        s.newLine();
                                                      },
                                                      Screen::kAllRows},
                                           ChangeCase{"ScreenPutBackInPlaceMarksEveryRow",
                                                      [](Screen& s) {
                                                        // A copy whose own changes were forgotten still counts
                                                        // whole where it is put back.
                                                        Screen before = s;
                                                        before.forgetChanges();
                                                        s.put('x');
                                                        // Clears the mark left by the put, so that only the
                                                        // assignment below can account for the changed rows.
                                                        s.forgetChanges();
                                                        s = before;
                                                      },
                                                      Screen::kAllRows}));

// A renderer has seen nothing of a new copy, so the copy must not take over the forgotten changes
// of its source.
TEST(Screen, ANewOrCopiedScreenCountsEveryRowAsChanged) {
  Screen screen;
  EXPECT_EQ(screen.changedRows(), Screen::kAllRows);
  screen.forgetChanges();
  const Screen copy = screen;
  EXPECT_EQ(copy.changedRows(), Screen::kAllRows);
  // The two differ in their changed rows and still compare equal: equality leaves that record out.
  EXPECT_EQ(copy, screen);
}

TEST(Screen, RowCellsAreTheRowAsWritten) {
  Screen screen;
  // The text ends exactly in column 80, so the last cell of the row is checked as well.
  screen.moveCursor(78, 4);
  screen.write("xyz");
  const auto cells = screen.rowCells(4);
  EXPECT_EQ(std::string(cells.begin(), cells.end()), screen.rowText(4));
  EXPECT_EQ(cells[77], 'x');
  EXPECT_EQ(cells[79], 'z');
  // All the cells hold the rows one after another.
  std::string rows;
  // Joins the 25 rows to 2000 characters, the order in which cells() must hold them.
  for (const std::string& row : screen.rows()) rows += row;
  EXPECT_EQ(std::string(screen.cells().begin(), screen.cells().end()), rows);
  // Three whole rows come before row 4, so its last cell is at index 3 * 80 + 79 = 319.
  EXPECT_EQ(screen.cells()[3 * Screen::kColumns + 79], 'z');
}

// Reading off the screen throws, unlike moveCursor, which ignores such a place without a word.
TEST(Screen, APlaceOffTheScreenIsRefusedWhereverItIsAskedFor) {
  const Screen screen;
  // Naming std::pair in the first entry gives the bare braces after it their type. Each edge is
  // passed by one, with the other coordinate good.
  for (const auto& [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-1, -1}}) {
    EXPECT_THROW((void)screen.at(column, row), std::out_of_range) << column << ", " << row;
  }
  for (int row : {0, 26}) {
    EXPECT_THROW((void)screen.rowText(row), std::out_of_range) << "row " << row;
    EXPECT_THROW((void)screen.rowCells(row), std::out_of_range) << "row " << row;
  }
  // The last cell and the last row are still allowed, so the limits are not one too tight. A new
  // screen holds blanks there.
  EXPECT_EQ(screen.at(80, 25), ' ');
  EXPECT_EQ(screen.rowText(25), std::string(80, ' '));
}

}  // namespace
}  // namespace veradozi
