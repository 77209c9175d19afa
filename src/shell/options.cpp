#include "shell/options.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

#include "form/code_word.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/random.h"

namespace veradozi {

namespace {

constexpr std::string_view kProgram = "veradozi";

CommandLine refuse(std::string why) {
  CommandLine refused;
  refused.mode = RunMode::kRefused;
  refused.refusal = std::string(kProgram) + ": " + why + "; try '" + std::string(kProgram) + " --help'\n";
  return refused;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The modes other than the terminal's go alone: one of them at most.
std::optional<std::string> modeTaken(const CommandLine& line, RunMode mode, std::string_view option) {
  if (line.mode == RunMode::kInteractive) return std::nullopt;
  if (line.mode == mode) return "option " + quoted(option) + " given twice";
  return "option " + quoted(option) + " goes alone";
}

// --codeword, --codeword N or --codeword=N, N from 4 to 26; the next
// argument is N unless it is an option.
std::optional<std::string> takeCodeWord(std::span<const std::string_view> arguments, std::size_t& i,
                                        CommandLine& line) {
  const std::string_view argument = arguments[i];
  if (auto taken = modeTaken(line, RunMode::kCodeWord, "--codeword")) return taken;
  line.mode = RunMode::kCodeWord;
  std::string_view length;
  if (argument.starts_with("--codeword=")) {
    length = argument.substr(std::string_view("--codeword=").size());
  } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) {
    length = arguments[++i];
  } else {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (char c : length)
    value = (c >= '0' && c <= '9' && value <= 26) ? value * 10 + static_cast<std::size_t>(c - '0') : 100;
  if (length.empty() || value < kShortestCodeWord || value > kLongestCodeWord) {
    return "invalid code word length " + quoted(length) + " (4 to 26)";
  }
  line.codeWordLength = value;
  return std::nullopt;
}

// --restore COPY OUT.
std::optional<std::string> takeRestore(std::span<const std::string_view> arguments, std::size_t& i, CommandLine& line) {
  if (auto taken = modeTaken(line, RunMode::kRestore, "--restore")) return taken;
  if (arguments.size() - i < 3) return "option '--restore' needs a copy and a form file to make";
  if (arguments[i + 2].starts_with("-"))
    return "the form file to make may not begin with '-': " + quoted(arguments[i + 2]);
  line.mode = RunMode::kRestore;
  line.restore.copyName = arguments[i + 1];
  line.restore.outName = arguments[i + 2];
  i += 2;
  return std::nullopt;
}

// --size NAME or --size=NAME, once.
std::optional<std::string> takeSize(std::span<const std::string_view> arguments, std::size_t& i, CommandLine& line,
                                    bool& sizeGiven) {
  const std::string_view argument = arguments[i];
  if (sizeGiven) return "option '--size' given twice";
  std::string_view name;
  if (argument == "--size") {
    if (i + 1 == arguments.size()) return "option '--size' needs card, a4, letter or large";
    name = arguments[++i];
  } else {
    name = argument.substr(std::string_view("--size=").size());
  }
  const std::optional<CardSize> size = cardSizeNamed(name);
  if (!size) return "invalid size " + quoted(name) + " (card, a4, letter or large)";
  line.pdf.size = *size;
  sizeGiven = true;
  return std::nullopt;
}

// --codeword, --restore and --plain: whether arguments[i] is one of them,
// with the refusal, if any, in `why`.
bool takeOtherOption(std::span<const std::string_view> arguments, std::size_t& i, CommandLine& line,
                     std::optional<std::string>& why) {
  const std::string_view argument = arguments[i];
  if (argument == "--codeword" || argument.starts_with("--codeword=")) {
    why = takeCodeWord(arguments, i, line);
  } else if (argument == "--restore") {
    why = takeRestore(arguments, i, line);
  } else if (argument == "--plain") {
    if (line.pdf.plain) why = "option '--plain' given twice";
    line.pdf.plain = true;
  } else {
    return false;
  }
  return true;
}

// The code words from the system's random source, on standard output. A
// source that does not answer ends the run with its report.
int printCodeWords(std::size_t length) {
  SystemRandom random;
  try {
    random.seedRandom();
    std::fputs(codeWordAdvice(random, length).c_str(), stdout);
  } catch (const StopProgram& stop) {
    std::fputs(stop.report.c_str(), stderr);
    return stop.exitCode;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  bool sizeGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "--version") {
      CommandLine answer;
      answer.mode = argument == "--help" ? RunMode::kHelp : RunMode::kVersion;
      return answer;
    }
    std::optional<std::string> why;
    if (takeOtherOption(arguments, i, line, why)) {
      if (why) return refuse(*why);
      continue;
    }
    if (argument == "--pdf") {
      if (auto taken = modeTaken(line, RunMode::kPdf, "--pdf")) return refuse(*taken);
      if (arguments.size() - i < 3) return refuse("option '--pdf' needs a form file and an output file");
      line.mode = RunMode::kPdf;
      line.pdf.formName = arguments[i + 1];
      line.pdf.outName = arguments[i + 2];
      i += 2;
      continue;
    }
    if (argument == "--size" || argument.starts_with("--size=")) {
      if (auto refused = takeSize(arguments, i, line, sizeGiven)) return refuse(*refused);
      continue;
    }
    if (argument.starts_with("-") && argument != "-") return refuse("unrecognized option " + quoted(argument));
    return refuse("unexpected argument " + quoted(argument));
  }
  if (sizeGiven && line.mode != RunMode::kPdf) return refuse("option '--size' goes with '--pdf'");
  if (line.pdf.plain && line.mode != RunMode::kPdf) return refuse("option '--plain' goes with '--pdf'");
  return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parseCommandLine(arguments);
}

std::string helpText() {
  return "Usage: veradozi [OPTION]...\n"
         "Keep PIN numbers and passwords hidden in a form of random characters,\n"
         "in the columns named by a code word that is stored nowhere.\n"
         "\n"
         "With no option, the program runs in this terminal (80 columns by 24 rows\n"
         "or more): it asks for the code word, then shows the form.\n"
         "\n"
         "      --pdf FORM OUT [--size card|a4|letter|large] [--plain]\n"
         "                 write the form file FORM as a printable card to the PDF\n"
         "                 file OUT; the card is of wallet size unless --size asks\n"
         "                 for an A4 or a Letter page, or for large print across\n"
         "                 an A4 page; --plain leaves out the grey shading and\n"
         "                 draws heavier rules\n"
         "      --restore COPY OUT\n"
         "                 rebuild a form file OUT, which must not exist yet, from\n"
         "                 its text copy or its printout saved as text, COPY\n"
         "      --codeword [N]\n"
         "                 show five random code words of N letters (4 to 26, 8\n"
         "                 unless given) and their strength\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 after X, 255 after the break key (Ctrl-C), 1 when the\n"
         "program cannot start or a card or a restore cannot be made, 2 for a\n"
         "wrong command line; a runtime error ends it with that error's code.\n"
         "\n"
         "The keys of every screen, the files and the exit codes: man veradozi\n";
}

std::string versionText() { return std::string(kProgram) + " " + VERADOZI_VERSION + "\n"; }

int runWithoutTerminal(const CommandLine& commandLine) {
  switch (commandLine.mode) {
    case RunMode::kHelp:
      std::fputs(helpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case RunMode::kVersion:
      std::fputs(versionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case RunMode::kRefused:
      std::fputs(commandLine.refusal.c_str(), stderr);
      return 2;
    case RunMode::kCodeWord:
      return printCodeWords(commandLine.codeWordLength);
    case RunMode::kRestore: {
      // Names on the command line are the disk's own, UTF-8 already.
      PosixFileSystem files(".", FileCalls::system(), PosixFileSystem::Names::kAsOnDisk);
      const int code = restoreFormFile(commandLine.restore, files, std::cerr);
      return std::fflush(stderr) == 0 ? code : 1;
    }
    case RunMode::kPdf:  // the card writer's own program writes the card
    case RunMode::kInteractive:
      break;
  }
  return 1;  // the interactive run is main's, with the terminal
}

}  // namespace veradozi
