// The card writer's entry: `veradozi --pdf FORM OUT [--size SIZE]` ends up
// here, with the same command line.
#include <cstdio>
#include <optional>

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
  if (const std::optional<Refusal> refusal = writeFormCard(commandLine.pdf, files, clock)) {
    std::fputs(("veradozi: " + refusal->reason + "\n").c_str(), stderr);
    return 1;
  }
  return 0;
}
