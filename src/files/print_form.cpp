// The print command: the form with today's date as 20 lines of text, sent to
// the printer as one job. It shows nothing on the screen unless the print
// fails; then it says why and the form stays as it was.
#include "files/print_form.h"

#include <cstdint>
#include <string>

#include "files/command_failure.h"
#include "files/form_file.h"
#include "platform/printer.h"

namespace veradozi {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLetters = "           A B C D E  F G H I J  K L M N O  P Q R S T  U V W X Y  Z  ";

void addLine(std::string& job, std::string_view text) {
  job += text;
  job += kLineEnd;
}

// Seven spaces, the line's digit, three spaces, each cell and a space with
// one more space after every fifth column, a space and the label: every cell
// stands under its letter and the label under the word "label".
std::string formLine(const Form& form, int line) {
  std::string text(7, ' ');
  text += static_cast<char>('0' + line);
  text += "   ";
  for (int column = 1; column <= kFormColumns; ++column) {
    text += form.cell(line, column);
    text += ' ';
    if (column % 5 == 0) text += ' ';
  }
  text += ' ';
  text += form.label(line);
  return text;
}

std::string printedForm(const Form& form, const std::string& date) {
  const std::string dotted = "." + std::string(80, ' ') + ".";
  std::string job;
  addLine(job, "   ");
  addLine(job, dotted);
  addLine(job, "   ");
  addLine(job, std::string(kLetters) + "label");
  addLine(job, "  ");
  for (int line = 0; line < kFormLines; ++line) addLine(job, formLine(form, line));
  addLine(job, "   ");
  addLine(job, std::string(kLetters) + date);
  addLine(job, "   ");
  addLine(job, dotted);
  addLine(job, "   ");
  return job;
}

}  // namespace

void printForm(ProgramState& state, Platform& platform) {
  std::uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
  platform.clock.currentDate(year, month, day, dayOfWeek);
  const std::string job = printedForm(state.form, dateText(year, month, day));

  PrintResult result = platform.printer->printJob(job);
  if (!result.printed) reportCommandFailure(platform, "Cannot print: " + result.reason);
}

}  // namespace veradozi
