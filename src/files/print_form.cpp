// The print command: the form with today's date as 20 lines of text, sent to
// the printer as one job. It shows nothing on the screen unless the print
// fails; then it says why and the form stays as it was.
#include "files/print_form.h"

#include <string>

#include "files/command_failure.h"
#include "files/form_file.h"
#include "files/text_file.h"
#include "platform/printer.h"

namespace veradozi {

namespace {

// The picture of the form at the printout's indent, framed by dotted lines.
std::string printedForm(const Form& form, const std::string& date) {
  const std::string dotted = "." + std::string(80, ' ') + ".";
  TextWriter job;
  job.writeLine("   ");
  job.writeLine(dotted);
  job.writeLine("   ");
  job.writeText(formPicture(form, date, kPrintoutIndent));
  job.writeLine("   ");
  job.writeLine(dotted);
  job.writeLine("   ");
  return job.text();
}

}  // namespace

void printForm(ProgramState& state, Platform& platform) {
  const std::string job = printedForm(state.form, dateText(platform.clock.currentDate()));

  if (auto refusal = platform.printer.printJob(job)) reportCommandFailure(platform, "Cannot print: " + refusal->text());
}

}  // namespace veradozi
