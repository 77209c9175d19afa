// The card writer's entry: `veradozi --pdf FORM OUT [--size SIZE]` ends up
// here, with the same command line.
#include <cstdio>
#include <sstream>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_setup.h"
#include "shell/options.h"
#include "shell/pdf_command.h"

int main(int argc, char** argv) {
  using namespace veradozi;
  const CommandLine commandLine = parseCommandLine(argc, argv);
  if (commandLine.mode != RunMode::kPdf) return runWithoutTerminal(commandLine);
  // A card written past the file size limit is a failed write, told as such.
  for (int signo : kIgnoredSignals) std::signal(signo, SIG_IGN);
  // Names on the command line are the disk's own, UTF-8 already.
  PosixFileSystem files(".", FileCalls::system(), PosixFileSystem::Names::kAsOnDisk);
  SystemClock clock;
  std::ostringstream errors;
  const int code = writeFormCard(commandLine.pdf, files, clock, errors);
  std::fputs(errors.str().c_str(), stderr);
  return code;
}
