// The print command: the form with today's date as 20 lines of text, sent to
// the printer as one job. It shows nothing on the screen unless the print
// fails; then it says why and the form stays as it was.
#include "files/print_form.h"

#include <string>

#include "files/command_failure.h"
#include "files/form_file.h"
#include "platform/printer.h"

namespace veradozi {

void printForm(ProgramState& state, Platform& platform) {
  const std::string job = printoutText(state.form, dateText(platform.clock.currentDate()));

  if (auto refusal = platform.printer.printJob(job)) reportCommandFailure(platform, "Cannot print: " + refusal->text());
}

}  // namespace veradozi
