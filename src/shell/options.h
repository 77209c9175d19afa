// The command line. With no arguments the program runs in the terminal.
// --help and --version answer on standard output and need no terminal;
// --pdf writes a form file as a printable card. Anything else is refused
// with one line on standard error and exit status 2.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/pdf_command.h"

namespace veradozi {

enum class RunMode { kInteractive, kHelp, kVersion, kPdf, kRefused };

struct CommandLine {
  RunMode mode = RunMode::kInteractive;
  // kPdf: the form file to read, the file to write and the page.
  PdfRequest pdf;
  // kRefused: the line for standard error, line feed included.
  std::string refusal;
};

// The arguments after the program's name, read in order: the first --help
// or --version answers, whatever follows it.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);
CommandLine parseCommandLine(int argc, const char* const* argv);

// "Usage: veradozi [OPTION]..." and every option.
std::string helpText();
// "veradozi X.Y.Z" and a line feed.
std::string versionText();

// Carries out the help, the version and a refusal and gives the exit status:
// the help and the version on standard output (0), a refusal on standard
// error (2). The PDF card is the card writer's (card_program.h).
int runWithoutTerminal(const CommandLine& commandLine);

}  // namespace veradozi
