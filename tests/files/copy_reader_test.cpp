/*
 * Checks that readCopy undoes the writers of both kinds of copy and says where a damaged copy goes
 * wrong. One half writes forms out, reads them back through expectRestored and compares results as
 * form file text, so it leans on formFileText. The other half takes a sound text copy of
 * knownForm, lets each case spoil it, and expects the line and reason of the fault instead of a
 * form.
 */
#include "files/copy_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "files/file_fixtures.h"
#include "files/form_file.h"
#include "files/text_file.h"

namespace veradozi {
namespace {

using testing::knownForm;

// Reads the form back from both of its copies and checks that it saves as
// the same form file, with the date and the kind of copy kept.
void expectRestored(const Form& form, const std::string& what) {
  const std::string file = formFileText(form);
  for (const CopyKind kind : {CopyKind::kTextCopy, CopyKind::kPrintout}) {
    // Between them the two dates bring one-digit and two-digit months and days, and a three-digit
    // and a two-digit year.
    const std::string date = kind == CopyKind::kTextCopy ? "3/7/124" : "12/31/99";
    const std::string copy = kind == CopyKind::kTextCopy ? textCopyText(form, date) : printoutText(form, date);
    const CopyReading reading = readCopy(copy);
    // The fault is looked at only when this fails. The assertion leaves the helper, not the test
    // that called it, so the remaining forms are still tried.
    ASSERT_TRUE(reading.copy) << what << ": line " << reading.fault->line << ": " << reading.fault->reason;
    EXPECT_EQ(formFileText(reading.copy->form), file) << what;
    EXPECT_EQ(reading.copy->date, date) << what;
    EXPECT_EQ(reading.copy->kind, kind) << what;
  }
}

// Every seed of the form file's fuzz corpus, as the load command reads it
// and the save command writes it again.
TEST(CopyReader, EverySeedOfTheFormFileCorpusComesBack) {
  // Counted because a loop over an empty directory would pass without checking a thing.
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VERADOZI_FORM_FILE_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    expectRestored(readFormFile(bytes), entry.path().filename().string());
    ++seeds;
  }
  EXPECT_GE(seeds, 4);
}

// Cells of every byte, line ends and the byte 26 among them; labels of 0 to
// 6 bytes, of every byte a form file's label can hold, trailing spaces and
// line feeds included.
TEST(CopyReader, EveryByteACopyCanHoldComesBack) {
  Form cells;
  for (int i = 0; i < kFormLines * kFormColumns; ++i) {
    cells.cell(i / kFormColumns, i % kFormColumns + 1) = static_cast<char>(i % 256);
  }
  std::string labelBytes;
  for (int byte = 0; byte < 256; ++byte) {
    // Either of these bytes ends a label when a form file is read, so a label holding one could
    // not come back whole.
    if (byte != kCarriageReturn && byte != kEndOfFile) labelBytes.push_back(static_cast<char>(byte));
  }
  labelBytes += "ab    cd  \n\n";
  std::size_t next = 0;
  // The lengths cycle through 0 to 6 and start one further on with each form: form 0 takes 24
  // bytes from length 0 on, form 1 takes 27 from length 1 on. The 266 bytes last for ten forms.
  for (int form = 0; next < labelBytes.size(); ++form) {
    Form labelled = cells;
    for (int line = 0; line < kFormLines; ++line) {
      const auto length = static_cast<std::size_t>((line + form) % 7);
      // The bytes run out inside the last form while `next` keeps growing. substr throws for a
      // start beyond the size, so min holds it at the end and the labels left are empty.
      labelled.label(line) = labelBytes.substr(std::min(next, labelBytes.size()), length);
      next += length;
    }
    expectRestored(labelled, "labels from byte " + std::to_string(next));
  }
}

}  // namespace

// GoogleTest finds PrintTo through the namespace of the printed type, and that lookup does not see
// into an unnamed namespace, so this stands outside it.
void PrintTo(const CopyFault& fault, std::ostream* out) { *out << "line " << fault.line << ": " << fault.reason; }

namespace {

struct Fault {
  const char* name;
  std::function<void(std::string&)> change;
  int line;
  std::string reason;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// Where the known form's text copy has line `line` (from 1).
std::size_t lineStart(const std::string& copy, int line) {
  std::size_t at = 0;
  for (int passed = 1; passed < line; ++passed) at = copy.find("\r\n", at) + 2;
  return at;
}

class MalformedCopies : public ::testing::TestWithParam<Fault> {};

TEST_P(MalformedCopies, AreRefusedWithTheirLine) {
  std::string copy = textCopyText(knownForm(), "3/7/124");
  GetParam().change(copy);
  const CopyReading reading = readCopy(copy);
  ASSERT_FALSE(reading.copy);
  EXPECT_EQ(*reading.fault, (CopyFault{GetParam().line, GetParam().reason}));
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // The search goes on after the text just put in: "13/7/124" holds "3/7/124" again, so searching
  // from `at` would never end. `from` must not be empty, or the loop would not end either.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CopyReader, MalformedCopies,
    ::testing::Values(
        Fault{"Empty", [](std::string& c) { c.clear(); }, 1, "the copy ends before this line"},
        Fault{"NotACopy", [](std::string& c) { c = "12345678901234567890123456pin   \r\n"; }, 1,
              "expected the column letters and the word label"},
        Fault{"LineFeedsAlone", [](std::string& c) { c = replaced(c, "\r\n", "\n"); }, 1,
              "the line ends in a line feed alone, not carriage return and line feed"},
        // An editor that takes the spaces off the ends of lines empties the
        // line under the header first.
        Fault{"TrailingSpacesTakenOff", [](std::string& c) { c = replaced(c, " \r\n", "\r\n"); }, 2,
              "expected three spaces"},
        Fault{"WrongLineDigit", [](std::string& c) { c[lineStart(c, 7)] = '5'; }, 7,
              "expected the line digit 4 in column 1 and the cells from column 4"},
        Fault{"CellsShifted", [](std::string& c) { c.erase(lineStart(c, 3) + 3, 1); }, 3,
              "expected a space after the cell of column A"},
        Fault{"GroupGapMissing", [](std::string& c) { c.erase(lineStart(c, 12) + 13, 1); }, 12,
              "expected two spaces after the cell of column E"},
        Fault{"LabelTooLong", [](std::string& c) { c.insert(lineStart(c, 4) + 67, "x"); }, 4,
              "the label is longer than 6 characters"},
        Fault{"LabelWithByte26", [](std::string& c) { c[lineStart(c, 5) + 62] = 26; }, 5,
              "the label holds the byte 26, which a form file cannot hold"},
        Fault{"CarriageReturnAlone", [](std::string& c) { c[lineStart(c, 6) + 68] = 'x'; }, 6,
              "expected carriage return and line feed to end the line"},
        Fault{"EndsInALine", [](std::string& c) { c.resize(lineStart(c, 9) + 20); }, 9,
              "the copy ends at the cell of column I"},
        Fault{"EndsAfterALine", [](std::string& c) { c.resize(lineStart(c, 13)); }, 13,
              "the copy ends before this line"},
        Fault{"MonthOutOfRange", [](std::string& c) { c = replaced(c, "3/7/124", "13/7/124"); }, 14,
              "expected the date as month/day/year less 1900, such as 3/7/124"},
        Fault{"LeadingZero", [](std::string& c) { c = replaced(c, "3/7/124", "3/07/124"); }, 14,
              "expected the date as month/day/year less 1900, such as 3/7/124"},
        Fault{"NoLastLineEnd", [](std::string& c) { c.resize(c.size() - 2); }, 14,
              "the copy ends before the end of this line"},
        Fault{"MoreAfterTheDate", [](std::string& c) { c += "\r\n"; }, 15, "the copy goes on after its last line"},
        Fault{"PrintoutDottedLineShort",
              [](std::string& c) { c = printoutText(knownForm(), "3/7/124"); c.erase(lineStart(c, 2) + 5, 1); }, 2,
              "expected the dotted line: a full stop, 80 spaces, a full stop"},
        Fault{"PrintoutWithoutItsFrame",
              [](std::string& c) { c = printoutText(knownForm(), "3/7/124"); c.resize(lineStart(c, 18)); }, 18,
              "the copy ends before this line"},
        Fault{"PrintoutAtTheTextCopysIndent",
              [](std::string& c) { c = "   \r\n" + std::string(82, ' ') + "\r\n   \r\n" + c; }, 2,
              "expected the dotted line: a full stop, 80 spaces, a full stop"}));
// clang-format on

}  // namespace
}  // namespace veradozi
