#include "shell/options.h"

#include <cstdio>
#include <optional>
#include <vector>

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

}  // namespace

namespace {

// The arguments, read one after the other. Once "--" is read, every argument
// is a name, never an option.
struct Arguments {
  std::span<const std::string_view> all;
  std::size_t next = 0;
  bool optionsEnded = false;

  bool done() const { return next == all.size(); }
  std::string_view take() { return all[next++]; }
};

// Reads the two names of --pdf into `line`, or gives the refusal. A name
// that begins with '-' would be an option mistaken for a file: it is taken
// only after "--", which may stand before either name.
std::optional<CommandLine> readPdfNames(Arguments& arguments, CommandLine& line) {
  constexpr std::string_view kNeeds = "option '--pdf' needs a form file and an output file";
  if (line.mode == RunMode::kPdf) return refuse("option '--pdf' given twice");
  std::string* names[] = {&line.pdf.formName, &line.pdf.outName};
  for (std::string* name : names) {
    if (!arguments.optionsEnded && !arguments.done() && arguments.all[arguments.next] == "--") {
      arguments.optionsEnded = true;
      ++arguments.next;
    }
    if (arguments.done()) return refuse(std::string(kNeeds));
    const std::string_view taken = arguments.take();
    if (!arguments.optionsEnded && taken.starts_with("-")) {
      return refuse(std::string(kNeeds) + ", not " + quoted(taken) + " (put '--' before a name that begins with '-')");
    }
    *name = taken;
  }
  line.mode = RunMode::kPdf;
  return std::nullopt;
}

// Reads the page of --size, given as "--size NAME" or "--size=NAME".
std::optional<CommandLine> readSize(std::string_view argument, Arguments& arguments, CommandLine& line) {
  std::string_view name;
  if (argument == "--size") {
    if (arguments.done()) return refuse("option '--size' needs card, a4 or letter");
    name = arguments.take();
  } else {
    name = argument.substr(std::string_view("--size=").size());
  }
  const std::optional<CardSize> size = cardSizeNamed(name);
  if (!size) return refuse("invalid size " + quoted(name) + " (card, a4 or letter)");
  line.pdf.size = *size;
  return std::nullopt;
}

CommandLine modeAlone(RunMode mode) {
  CommandLine line;
  line.mode = mode;
  return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> argumentList) {
  CommandLine line;
  bool sizeGiven = false;
  Arguments arguments{argumentList};
  while (!arguments.done()) {
    const std::string_view argument = arguments.take();
    const bool option = !arguments.optionsEnded;
    if (option && argument == "--") {
      arguments.optionsEnded = true;
    } else if (option && argument == "--help") {
      return modeAlone(RunMode::kHelp);
    } else if (option && argument == "--version") {
      return modeAlone(RunMode::kVersion);
    } else if (option && argument == "--pdf") {
      if (auto refused = readPdfNames(arguments, line)) return *refused;
    } else if (option && (argument == "--size" || argument.starts_with("--size="))) {
      if (sizeGiven) return refuse("option '--size' given twice");
      if (auto refused = readSize(argument, arguments, line)) return *refused;
      sizeGiven = true;
    } else if (option && argument.starts_with("-") && argument != "-") {
      return refuse("unrecognized option " + quoted(argument));
    } else {
      return refuse("unexpected argument " + quoted(argument));
    }
  }
  if (sizeGiven && line.mode != RunMode::kPdf) return refuse("option '--size' goes with '--pdf'");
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
         "      --pdf FORM OUT [--size card|a4|letter]\n"
         "                 write the form file FORM as a printable card to the PDF\n"
         "                 file OUT; the card is of wallet size unless --size asks\n"
         "                 for an A4 or a Letter page; OUT is never FORM itself.\n"
         "                 Put -- before a name that begins with '-'\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 after X, 255 after the break key (Ctrl-C), 1 when the\n"
         "program cannot start, 2 for a wrong command line; a runtime error ends\n"
         "it with that error's code.\n"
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
    case RunMode::kPdf:  // the card writer's own program writes the card
    case RunMode::kInteractive:
      break;
  }
  return 1;  // the interactive run is main's, with the terminal
}

}  // namespace veradozi
