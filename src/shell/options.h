// The command line. With no arguments the program runs in the terminal.
// --help and --version answer on standard output and need no terminal;
// --pdf writes a form file as a printable card, --restore rebuilds a form
// file from its copy, --codeword shows random code words; --lock-after (or
// the environment's VERADOZI_LOCK_AFTER) locks the form screen after that
// many idle minutes. Anything else is refused with one line on standard
// error and exit status 2.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/code_word_command.h"
#include "shell/pdf_command.h"
#include "shell/restore_command.h"

namespace veradozi {

enum class RunMode { kInteractive, kHelp, kVersion, kPdf, kRestore, kCodeWord, kRefused };

struct CommandLine {
  RunMode mode = RunMode::kInteractive;
  // kPdf: the form file to read, the file to write and the page.
  PdfRequest pdf;
  // kRestore: the copy to read and the form file to make.
  RestoreRequest restore;
  // kCodeWord: the letters of each word.
  std::size_t codeWordLength = kDefaultCodeWordLength;
  // kInteractive: the minutes of --lock-after, or else of VERADOZI_LOCK_AFTER;
  // 0 when neither is given, and the form screen never locks.
  int lockAfterMinutes = 0;
  // kRefused: the line for standard error, line feed included.
  std::string refusal;
};

// The arguments after the program's name, read in order: the first --help
// or --version answers, whatever follows it. `lockAfterVariable` is the value
// of VERADOZI_LOCK_AFTER, if set; the interactive run alone reads it, an
// empty value counts as none, and --lock-after goes before it.
CommandLine parseCommandLine(std::span<const std::string_view> arguments,
                             std::optional<std::string_view> lockAfterVariable = std::nullopt);
CommandLine parseCommandLine(int argc, const char* const* argv);

// How long the form screen waits for a key before it locks: the minutes
// asked for, or zero for never. In a build with the tests' settings, and
// there only, VERADOZI_TEST_LOCK_IN_SECONDS=1 makes the same number count as
// seconds: a lock that comes sooner, never one that comes later or at all
// where none was asked for.
std::chrono::milliseconds lockTime(const CommandLine& commandLine);

// "Usage: veradozi [OPTION]..." and every option.
std::string helpText();
// "veradozi X.Y.Z" and a line feed.
std::string versionText();

// Carries out the help, the version, the code words, the restore and a
// refusal and gives the exit status: the help, the version and the code
// words on standard output (0), a refusal on standard error (2), a restore
// as restoreFormFile says. The PDF card is the card writer's
// (card_program.h).
int runWithoutTerminal(const CommandLine& commandLine);

}  // namespace veradozi
