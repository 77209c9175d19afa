#include "files/copy_reader.h"

#include <utility>

#include "files/form_file.h"
#include "files/text_file.h"

namespace veradozi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kThreeSpaces = "   ";

// A decimal number as the copy writes it, with no leading zero, from
// `least` to `most`; gives the rest of `text` after it.
bool takeNumber(std::string_view& text, unsigned least, unsigned most) {
  std::size_t digits = 0;
  unsigned value = 0;
  while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[digits++] - '0');
  }
  if (digits == 0 || (digits > 1 && text[0] == '0') || value < least || value > most) return false;
  text.remove_prefix(digits);
  return true;
}

// Month, day and the year less 1900, as dateText writes them: 3/7/124.
bool isCopyDate(std::string_view text) {
  if (!takeNumber(text, 1, 12) || !text.starts_with('/')) return false;
  text.remove_prefix(1);
  if (!takeNumber(text, 1, 31) || !text.starts_with('/')) return false;
  text.remove_prefix(1);
  return takeNumber(text, 0, 9999) && text.empty();
}

std::string columnName(int column) { return std::string(1, static_cast<char>('A' + column - 1)); }

// Takes a copy apart line by line, in the order the program writes it. The
// first fault stops the reading, with the line it was found on.
class CopyReader {
 public:
  explicit CopyReader(std::string_view bytes) : bytes_(bytes) {}

  // A whole line: `text` and the line end. `what` names it in a refusal.
  bool fixedLine(std::string_view text, std::string_view what);
  // Line `number` of the form at `indent`.
  bool formLine(int number, PictureIndent indent, Form& form);
  // The column letters at `indent` and the date.
  bool footer(PictureIndent indent, std::string& date);
  // Nothing may follow the last line.
  bool end();

  CopyFault fault() const { return *fault_; }

 private:
  bool fail(std::string reason) {
    fault_ = CopyFault{line_, std::move(reason)};
    return false;
  }
  bool atEnd() const { return at_ >= bytes_.size(); }
  bool take(std::string_view text) {
    if (bytes_.substr(at_, text.size()) != text) return false;
    at_ += text.size();
    return true;
  }
  // The carriage return and line feed that end a line, then the next line.
  bool lineEnd();
  bool cells(int number, Form& form);
  bool label(std::string& label);

  std::string_view bytes_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::optional<CopyFault> fault_;
};

bool CopyReader::lineEnd() {
  if (take(kLineEnd)) {
    ++line_;
    return true;
  }
  if (atEnd()) return fail("the copy ends before the end of this line");
  if (bytes_[at_] == kLineFeed) return fail("the line ends in a line feed alone, not carriage return and line feed");
  return fail("expected carriage return and line feed to end the line");
}

bool CopyReader::fixedLine(std::string_view text, std::string_view what) {
  if (atEnd()) return fail("the copy ends before this line");
  if (!take(text)) return fail("expected " + std::string(what));
  return lineEnd();
}

bool CopyReader::formLine(int number, PictureIndent indent, Form& form) {
  if (atEnd()) return fail("the copy ends before this line");
  const std::string start = std::string(indent.number, ' ') + static_cast<char>('0' + number) +
                            std::string(indent.letters - indent.number - 1, ' ');
  if (!take(start)) {
    return fail("expected the line digit " + std::to_string(number) + " in column " +
                std::to_string(indent.number + 1) + " and the cells from column " + std::to_string(indent.letters + 1));
  }
  if (!cells(number, form)) return false;
  if (!label(form.label(number))) return false;
  return lineEnd();
}

// Each cell is one byte, whatever it is, followed by one space, and by one
// more after every fifth column and after column Z.
bool CopyReader::cells(int number, Form& form) {
  for (int column = 1; column <= kFormColumns; ++column) {
    if (atEnd()) return fail("the copy ends at the cell of column " + columnName(column));
    form.cell(number, column) = bytes_[at_++];
    const bool wide = column % 5 == 0 || column == kFormColumns;
    if (!take(wide ? "  " : " ")) {
      return fail(std::string("expected ") + (wide ? "two spaces" : "a space") + " after the cell of column " +
                  columnName(column));
    }
  }
  return true;
}

// Up to six bytes, up to the carriage return that ends the line.
bool CopyReader::label(std::string& label) {
  label.clear();
  while (!atEnd() && bytes_[at_] != kCarriageReturn) {
    if (label.size() == kLabelLength) return fail("the label is longer than 6 characters");
    if (bytes_[at_] == kEndOfFile) return fail("the label holds the byte 26, which a form file cannot hold");
    label.push_back(bytes_[at_++]);
  }
  return true;
}

bool CopyReader::footer(PictureIndent indent, std::string& date) {
  if (atEnd()) return fail("the copy ends before this line");
  if (!take(columnLetters(indent))) return fail("expected the column letters and the date");
  date.clear();
  while (!atEnd() && bytes_[at_] != kCarriageReturn && bytes_[at_] != kLineFeed) date.push_back(bytes_[at_++]);
  if (!isCopyDate(date)) return fail("expected the date as month/day/year less 1900, such as 3/7/124");
  return lineEnd();
}

bool CopyReader::end() {
  if (atEnd()) return true;
  return fail("the copy goes on after its last line");
}

// The picture of the form: header, a line of spaces, ten form lines, a line
// of spaces and the footer.
bool readPicture(CopyReader& reader, PictureIndent indent, ReadCopy& copy) {
  const std::string header = columnLetters(indent) + std::string(kLabelHeading);
  const std::string under(indent.underHeader, ' ');
  if (!reader.fixedLine(header, "the column letters and the word label")) return false;
  if (!reader.fixedLine(under, indent.underHeader == 3 ? "three spaces" : "two spaces")) return false;
  for (int line = 0; line < kFormLines; ++line) {
    if (!reader.formLine(line, indent, copy.form)) return false;
  }
  if (!reader.fixedLine(kThreeSpaces, "three spaces")) return false;
  return reader.footer(indent, copy.date);
}

bool readPrintout(CopyReader& reader, ReadCopy& copy) {
  const std::string dotted = "." + std::string(kDottedSpaces, ' ') + ".";
  constexpr std::string_view kDottedLine = "the dotted line: a full stop, 80 spaces, a full stop";
  if (!reader.fixedLine(kThreeSpaces, "three spaces") || !reader.fixedLine(dotted, kDottedLine) ||
      !reader.fixedLine(kThreeSpaces, "three spaces")) {
    return false;
  }
  if (!readPicture(reader, kPrintoutIndent, copy)) return false;
  return reader.fixedLine(kThreeSpaces, "three spaces") && reader.fixedLine(dotted, kDottedLine) &&
         reader.fixedLine(kThreeSpaces, "three spaces");
}

}  // namespace

CopyReading readCopy(std::string_view bytes) {
  CopyReader reader(bytes);
  ReadCopy copy;
  copy.kind =
      bytes.starts_with(std::string(kThreeSpaces) + std::string(kLineEnd)) ? CopyKind::kPrintout : CopyKind::kTextCopy;
  const bool read =
      copy.kind == CopyKind::kPrintout ? readPrintout(reader, copy) : readPicture(reader, kTextCopyIndent, copy);
  if (!read || !reader.end()) return CopyReading{std::nullopt, reader.fault()};
  return CopyReading{std::move(copy), std::nullopt};
}

}  // namespace veradozi
