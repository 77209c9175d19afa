/*
 * Turns a form into text and back and derives file names, all on strings in memory; opening and
 * writing files is left to the callers. The save and load names rest on the same full stop test,
 * so a name typed for a save leads back to its form file. The form file's writer and reader walk
 * lines and columns in the same order and must change together. The text copy and the printout
 * share one picture, which differs only in its indent.
 */
#include "files/form_file.h"

#include "files/text_file.h"

namespace veradozi {

namespace {

// Each letter takes two characters and each fifth one a third, as the cells do; the second space
// after Z matches the one before a label, so "label" and the labels both start 58 characters after
// the indent.
constexpr std::string_view kLetters = "A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  ";

bool holdsFullStop(std::string_view name) { return name.find('.') != std::string_view::npos; }

std::string joined(std::string_view a, std::string_view b) {
  std::string text(a);
  text.append(b);
  return text;
}

}  // namespace

SaveNames saveNames(std::string_view typed) {
  SaveNames names;
  if (holdsFullStop(typed)) {
    assignBounded(names.PinName, typed);
    assignBounded(names.FileName, "x.txt");
  } else {
    assignBounded(names.PinName, joined(typed, ".pin"));
    assignBounded(names.FileName, joined(typed, ".txt"));
  }
  return names;
}

std::string loadName(std::string_view typed) {
  std::string name;
  assignBounded(name, holdsFullStop(typed) ? std::string(typed) : joined(typed, ".pin"));
  return name;
}

std::string formFileText(const Form& form) {
  TextWriter file;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) file.writeText(form.cell(line, column));
    file.writeLine(form.label(line));
  }
  return file.text();
}

std::string dateText(const Date& date) {
  return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" + std::to_string(int{date.year} - 1900);
}

std::string columnLetters(PictureIndent indent) { return joined(std::string(indent.letters, ' '), kLetters); }

std::string formPicture(const Form& form, std::string_view date, PictureIndent indent) {
  const std::string letters = columnLetters(indent);
  TextWriter page;
  page.writeLine(joined(letters, kLabelHeading));
  page.writeLine(std::string(indent.underHeader, ' '));
  for (int line = 0; line < kFormLines; ++line) {
    page.writeText(std::string(indent.number, ' '));
    page.writeText(line);
    // Fills up to the first cell: 3 - 0 - 1 = 2 spaces for the text copy, 11 - 7 - 1 = 3 for the
    // printout. The counts are unsigned, so letters must exceed number or the result wraps to a
    // huge length.
    page.writeText(std::string(indent.letters - indent.number - 1, ' '));
    for (int column = 1; column <= kFormColumns; ++column) {
      page.writeText(form.cell(line, column));
      page.writeText(' ');
      // Columns come in groups of five, as under the letters of the header.
      if (column % 5 == 0) page.writeText(' ');
    }
    page.writeLine(joined(" ", form.label(line)));
  }
  page.writeLine("   ");
  page.writeLine(joined(letters, date));
  return page.text();
}

std::string textCopyText(const Form& form, std::string_view date) { return formPicture(form, date, kTextCopyIndent); }

std::string printoutText(const Form& form, std::string_view date) {
  const std::string dotted = "." + std::string(kDottedSpaces, ' ') + ".";
  TextWriter job;
  job.writeLine("   ");
  job.writeLine(dotted);
  job.writeLine("   ");
  // The picture already ends its last line, so writeLine here would add an empty one and break the
  // count of 3 + 14 + 3 = 20.
  job.writeText(formPicture(form, date, kPrintoutIndent));
  job.writeLine("   ");
  job.writeLine(dotted);
  job.writeLine("   ");
  return job.text();
}

Form readFormFile(std::string_view bytes) {
  TextReader file(bytes);
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) form.cell(line, column) = file.readChar();
    form.label(line) = file.readLine(kLabelLength);
  }
  return form;
}

}  // namespace veradozi
