/*
 * Holds the form file, the text copy, its date and the file names against expected values written
 * out by hand. Writing is checked on knownForm and small changes to it. Reading is checked first
 * by a round trip of awkward bytes through formFileText and readFormFile, then on files that break
 * the format, each with the exact cells and labels the reader must still make of it.
 */
#include "files/form_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "files/file_fixtures.h"

namespace veradozi {
namespace {

using testing::kKnownFormFile;
using testing::knownForm;

TEST(FormFile, IsTenRecordsOfCellsLabelAndLineEnd) {
  const std::string file = formFileText(knownForm());
  EXPECT_EQ(file, kKnownFormFile);
  // Ten records of 26 cells, 6 label characters and 2 line-end bytes.
  EXPECT_EQ(file.size(), 340u);
}

TEST(FormFile, ShortLabelGivesAShorterRecordWithNothingAdded) {
  Form form = knownForm();
  form.label(0) = "ab";
  form.label(9) = "";
  const std::string file = formFileText(form);
  // 26 cells, 2 label characters and the line end fill these 30 bytes exactly, so padding would
  // show. The last record, with its empty label, is down to 28.
  EXPECT_EQ(file.substr(0, 30), "12345678901234567890123456ab\r\n");
  EXPECT_EQ(file.substr(file.size() - 28), "01234567890123456789012345\r\n");
  EXPECT_EQ(file.size(), 340u - 4 - 6);
}

TEST(TextCopy, IsTheDatedPictureOfTheForm) {
  const std::string expected =
      "   A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  label\r\n"
      "   \r\n"
      "0  1 2 3 4 5  6 7 8 9 0  1 2 3 4 5  6 7 8 9 0  1 2 3 4 5  6  pin   \r\n"
      "1  2 3 4 5 6  7 8 9 0 1  2 3 4 5 6  7 8 9 0 1  2 3 4 5 6  7  bank  \r\n"
      "2  3 4 5 6 7  8 9 0 1 2  3 4 5 6 7  8 9 0 1 2  3 4 5 6 7  8  faxcod\r\n"
      "3  4 5 6 7 8  9 0 1 2 3  4 5 6 7 8  9 0 1 2 3  4 5 6 7 8  9  house \r\n"
      "4  5 6 7 8 9  0 1 2 3 4  5 6 7 8 9  0 1 2 3 4  5 6 7 8 9  0  boxkey\r\n"
      "5  6 7 8 9 0  1 2 3 4 5  6 7 8 9 0  1 2 3 4 5  6 7 8 9 0  1  button\r\n"
      "6  7 8 9 0 1  2 3 4 5 6  7 8 9 0 1  2 3 4 5 6  7 8 9 0 1  2  plug  \r\n"
      "7  8 9 0 1 2  3 4 5 6 7  8 9 0 1 2  3 4 5 6 7  8 9 0 1 2  3  pinbox\r\n"
      "8  9 0 1 2 3  4 5 6 7 8  9 0 1 2 3  4 5 6 7 8  9 0 1 2 3  4  driver\r\n"
      "9  0 1 2 3 4  5 6 7 8 9  0 1 2 3 4  5 6 7 8 9  0 1 2 3 4  5  key   \r\n"
      "   \r\n"
      "   A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  12/31/99\r\n";
  const std::string copy = textCopyText(knownForm(), "12/31/99");
  EXPECT_EQ(copy, expected);
  // 831 is everything but the date: a header of 68 bytes, two lines of spaces at 5 each, ten form
  // lines of 69, and 63 for the last line.
  EXPECT_EQ(copy.size(), 831u + 8);
}

TEST(TextCopy, ShortLabelEndsItsLineRightAfterIt) {
  Form form = knownForm();
  form.label(4) = "ab";
  const std::string copy = textCopyText(form, "1/1/100");
  EXPECT_NE(copy.find("  5 6 7 8 9  0  ab\r\n5  6"), std::string::npos);
  EXPECT_EQ(copy.size(), 831u - 4 + 7);
}

TEST(TextCopy, DateHasNoLeadingZerosAndTheYearLess1900) {
  struct Case {
    std::uint16_t year, month, day;
    const char* text;
  };
  // The year is a plain difference, not its last two digits: 2024 gives 124, 2000 gives 100, and
  // 1905 gives 5 with no zero in front.
  for (const Case& c : std::vector<Case>{
           {1999, 12, 31, "12/31/99"}, {2024, 3, 7, "3/7/124"}, {2000, 1, 1, "1/1/100"}, {1905, 10, 5, "10/5/5"}}) {
    EXPECT_EQ(dateText(Date{c.year, c.month, c.day}), c.text) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(FileNames, FollowTheFullStopRule) {
  struct Case {
    const char* typed;
    const char* savedForm;
    const char* textCopy;
    const char* loaded;
  };
  // A full stop anywhere, even in a directory part as in "../forms/bank", means that no extension
  // is added and the text copy is called x.txt. Saved and loaded names agree in every row, so the
  // same typing finds the form again.
  for (const Case& c : std::vector<Case>{
           {"bank", "bank.pin", "bank.txt", "bank.pin"},
           {"bank.old", "bank.old", "x.txt", "bank.old"},
           {"bank.pin", "bank.pin", "x.txt", "bank.pin"},
           {"BANK.PIN", "BANK.PIN", "x.txt", "BANK.PIN"},
           {"../forms/bank", "../forms/bank", "x.txt", "../forms/bank"},
           {"forms/bank", "forms/bank.pin", "forms/bank.txt", "forms/bank.pin"},
           {"", ".pin", ".txt", ".pin"},
           {"my bank", "my bank.pin", "my bank.txt", "my bank.pin"},
       }) {
    SaveNames names = saveNames(c.typed);
    EXPECT_EQ(names.PinName, c.savedForm) << "typed '" << c.typed << "'";
    EXPECT_EQ(names.FileName, c.textCopy) << "typed '" << c.typed << "'";
    EXPECT_EQ(loadName(c.typed), c.loaded) << "typed '" << c.typed << "'";
  }
}

TEST(FormFile, ReadsBackEveryByteAndTrailingSpaces) {
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      form.cell(line, column) = static_cast<char>((line * kFormColumns + column - 1) % 256);  // 0 to 255, then 0 to 3
    }
    // Six characters, none of them 13 or 26, which would end the label on reading. The first runs
    // from 250 to 255, the fourth from 128 to 137.
    form.label(line) =
        std::string{static_cast<char>(250 + line % 6), ' ', 'a', static_cast<char>(128 + line), ' ', ' '};
  }
  // Labels must keep their own length: two spaces are neither an empty label nor one filled up to
  // six.
  form.label(3) = "  ";
  form.label(7) = "";
  EXPECT_EQ(readFormFile(formFileText(form)), form);
}

// What the reading rules make of files that are not quite form files.
struct ReadCase {
  const char* name;
  std::string file;
  // Lines that are not listed hold 26 end-of-file characters and an empty label.
  std::vector<std::pair<std::string, std::string>> lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Joins the cells of a line so that a mismatch shows as one text, not as up to 26 separate
// failures.
std::string cellsOf(const Form& form, int line) {
  std::string cells;
  for (int column = 1; column <= kFormColumns; ++column) cells.push_back(form.cell(line, column));
  return cells;
}

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, GiveTheFormTheRulesMake) {
  const ReadCase& c = GetParam();
  Form expected;
  for (int line = 0; line < kFormLines; ++line) {
    const auto i = static_cast<std::size_t>(line);
    std::string cells = i < c.lines.size() ? c.lines[i].first : std::string(26, '\x1a');
    // Guards the case table itself: the loop below indexes 26 characters, and a row typed too
    // short would be read past its end.
    ASSERT_EQ(cells.size(), 26u) << "line " << line << " of the case";
    for (int column = 1; column <= kFormColumns; ++column) {
      expected.cell(line, column) = cells[static_cast<std::size_t>(column - 1)];
    }
    expected.label(line) = i < c.lines.size() ? c.lines[i].second : "";
  }
  const Form got = readFormFile(c.file);
  for (int line = 0; line < kFormLines; ++line) {
    EXPECT_EQ(cellsOf(got, line), cellsOf(expected, line)) << "cells of line " << line;
    EXPECT_EQ(got.label(line), expected.label(line)) << "label of line " << line;
  }
}

const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
// A string to join on, because within one literal the escape would take the "cd" that follows it
// as further hex digits.
const std::string kEof(1, '\x1a');

// A record is 26 bytes of any value, then up to 6 label bytes stopping at 13 or 26, then a skip to
// the line end. In EndOfFileByteInside the second record so starts at byte 26: 1 + 4 + 21 bytes
// are its cells, "vwxyz" and the "l" of "lab1" its label, and the rest of the line is skipped.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingRules,
    ::testing::Values(
        ReadCase{"EmptyFile", "", {}},
        // 25 cells: the reads run on into the label, which then ends early.
        ReadCase{"ShortRecord",
                 kUpper.substr(0, 25) + "lab0  \r\n" + kLower + "lab1  \r\n",
                 {{kUpper.substr(0, 25) + "l", "ab0  "}, {kLower, "lab1  "}}},
        ReadCase{
            "LongLabel", kUpper + "longlabel\r\n" + kLower + "lab1  \r\n", {{kUpper, "longla"}, {kLower, "lab1  "}}},
        ReadCase{"ShortLabel", kUpper + "ab\r\n" + kLower + "\r\n", {{kUpper, "ab"}, {kLower, ""}}},
        // A line feed alone is no line end: it goes into the label, and the
        // rest of the line runs to the end of the file.
        ReadCase{"LineFeedsOnly", kUpper + "ab\n" + kLower + "cd\n" + kUpper + "ef\n", {{kUpper, "ab\nabc"}}},
        // A carriage return without its line feed still ends the line.
        ReadCase{"CarriageReturnsOnly", kUpper + "ab\r" + kLower + "cd\r", {{kUpper, "ab"}, {kLower, "cd"}}},
        // Byte 26 ends the label and stops the skip before it; the next cell
        // read takes it like any other byte.
        ReadCase{"EndOfFileByteInside",
                 kUpper + "ab" + kEof + "cd\r\n" + kLower + "lab1  \r\n",
                 {{kUpper, "ab"}, {kEof + "cd\r\n" + kLower.substr(0, 21), "vwxyzl"}}},
        // Line-end bytes and byte 26 in the cell part are cells.
        ReadCase{"LineEndBytesAsCells",
                 "\r\n" + kEof + kUpper.substr(3) + "lab0  \r\n",
                 {{"\r\n" + kEof + kUpper.substr(3), "lab0  "}}}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

}  // namespace
}  // namespace veradozi
