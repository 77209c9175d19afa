// The two files of a saved form and the names they get. The form file holds
// ten records, one per line: the 26 cells, the label with nothing added, and
// carriage return and line feed; nothing before, nothing after. The text copy
// is the dated picture of the form for people to read. The program reads
// only the form file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "form/form.h"
#include "platform/clock.h"

namespace veradozi {

// The names of one save: a typed name that holds no full stop gets ".pin"
// for the form file and ".txt" for the text copy; one that holds a full stop
// anywhere, a directory part included, is the form file's name as it stands,
// and the text copy goes to "x.txt".
struct SaveNames {
  std::string PinName;
  std::string FileName;
};
SaveNames saveNames(std::string_view typed);

// The form file a typed name opens: ".pin" added when it holds no full stop.
std::string loadName(std::string_view typed);

std::string formFileText(const Form& form);

// The date as the text copy writes it: month/day/year - 1900, with no
// leading zeros, so 7 March 2024 is 3/7/124.
std::string dateText(const Date& date);

// Where a picture of the form is set on its page. The header's letters
// stand over the cells, in groups of five; the labels and the date stand
// under the word "label".
struct PictureIndent {
  std::size_t letters;      // spaces before the letter A, and before a line's first cell
  std::size_t number;       // spaces before a line's digit
  std::size_t underHeader;  // the spaces that make the line under the header
};
// The text copy starts each line with its digit; the printout sets the
// whole picture eight columns further in.
inline constexpr PictureIndent kTextCopyIndent{3, 0, 3};
inline constexpr PictureIndent kPrintoutIndent{11, 7, 2};

// The column letters at `indent`, as the footer has them before the date;
// the header adds the word "label".
std::string columnLetters(PictureIndent indent);
inline constexpr std::string_view kLabelHeading = "label";

// The dated picture of the form, 14 lines each ending in carriage return and
// line feed: the header, a line of spaces, the ten form lines, another line
// of spaces and the footer with `date`.
std::string formPicture(const Form& form, std::string_view date, PictureIndent indent);

// The text copy's whole contents: the picture at the text copy's indent.
std::string textCopyText(const Form& form, std::string_view date);

// The printout's 20 lines: the picture at the printout's indent, framed by
// dotted lines (a full stop, 80 spaces, a full stop) and lines of three
// spaces.
std::string printoutText(const Form& form, std::string_view date);
inline constexpr std::size_t kDottedSpaces = 80;

// Takes a form out of the bytes of a form file: 26 characters and a label of
// up to six for each line, read by the text file rules. Any bytes give a
// form; a short or malformed file gives what those rules make of it.
Form readFormFile(std::string_view bytes);

}  // namespace veradozi
