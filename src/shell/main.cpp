// The program's entry: reads the command line, checks that it runs in a
// terminal, sets up the real services, runs the program, and on every way
// out gives the terminal back before anything is reported.
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "form/form.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "platform/process_setup.h"
#include "platform/random.h"
#include "platform/secret_memory.h"
#include "screen/console.h"
#include "screen/platform.h"
#include "shell/card_program.h"
#include "shell/options.h"
#include "shell/program.h"
#include "terminal/curses_terminal.h"
#include "terminal/terminal_signals.h"

namespace {

struct Ending {
  int exitCode = 0;
  std::string report;
  int signal = 0;
  bool toStandardError = false;
};

Ending run(const veradozi::CommandLine& commandLine) {
  using namespace veradozi;
  CursesTerminal terminal(1);  // no screen of the program writes row 1, so 24 rows will do
  if (const std::optional<Refusal> refusal = terminal.takeOver()) {
    return Ending{1, "veradozi: " + refusal->reason + "\n", 0, true};
  }
  Console console{terminal};
  SystemRandom random;
  SystemClock clock;
  clock.watchForEnds(terminal);    // the lock screen's pause gives way to the break key and to ends
  PosixFileSystem files;           // names without a directory part are in the working directory
  SpoolerPrinter printer;          // looks for the spooler only when asked to print
  printer.watchForEnds(terminal);  // a signal or a hang-up ends a print at once
  Platform platform{console, random, clock, files, printer};
  ProgramState state;
  state.lockAfter = lockTime(commandLine);
  try {
    runProgram(state, platform);
    return Ending{0, "", 0};
  } catch (const StopProgram& stop) {
    return Ending{stop.exitCode, stop.report, stop.signal};
  } catch (const std::exception& e) {
    return Ending{1, std::string("veradozi: ") + e.what() + "\n", 0, true};
  }
}

}  // namespace

int main(int argc, char** argv) {
  const veradozi::CommandLine commandLine = veradozi::parseCommandLine(argc, argv);
  if (commandLine.mode == veradozi::RunMode::kPdf) {
    std::fputs(("veradozi: " + veradozi::runCardProgram(argv).reason + "\n").c_str(), stderr);
    return 1;
  }
  if (commandLine.mode != veradozi::RunMode::kInteractive) return veradozi::runWithoutTerminal(commandLine);
  if (!veradozi::standardStreamsAreTerminal()) {
    std::fputs("veradozi: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  veradozi::setUpProcess();
  veradozi::guardSecretMemory();  // before anything secret is typed

  Ending ending = run(commandLine);  // the terminal is given back when run() returns
  // A terminal cut off at the end (it took no output in time, or the program
  // was not in its foreground) gets no report: it would hang or stop there.
  if (!ending.report.empty() && !(veradozi::terminalCutOff() && !ending.toStandardError)) {
    std::fputs(ending.report.c_str(), ending.toStandardError ? stderr : stdout);
    std::fflush(stdout);
  }
  if (ending.signal != 0) {
    std::signal(ending.signal, SIG_DFL);
    std::raise(ending.signal);
  }
  return ending.exitCode;
}
