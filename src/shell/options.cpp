#include "shell/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "form/code_word.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/message_text.h"
#include "platform/random.h"
#include "platform/system_error.h"

namespace veradozi {

namespace {

constexpr std::string_view kProgram = "veradozi";

CommandLine refuse(std::string why) {
  CommandLine refused;
  refused.mode = RunMode::kRefused;
  refused.refusal = std::string(kProgram) + ": " + why + "; try '" + std::string(kProgram) + " --help'\n";
  return refused;
}

// An argument as the refusal names it, its control bytes shown as "?".
std::string quoted(std::string_view text) { return "'" + messageText(text) + "'"; }

constexpr int kLongestLock = 24 * 60;  // a day, in minutes
constexpr std::string_view kLockOption = "--lock-after";
constexpr std::string_view kMinutesRule = " (minutes, 1 to 1440)";

// A whole number of minutes from 1 to a day, in decimal digits alone.
std::optional<int> lockMinutes(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int minutes = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    minutes = minutes * 10 + (c - '0');
  }
  if (minutes < 1 || minutes > kLongestLock) return std::nullopt;
  return minutes;
}

// Takes --lock-after MINUTES or --lock-after=MINUTES at `i`, leaving `i` on
// its last argument; gives the reason when it cannot be taken.
std::optional<std::string> takeLockAfter(std::span<const std::string_view> arguments, std::size_t& i,
                                         CommandLine& line) {
  const std::string option = quoted(kLockOption);
  if (line.lockAfterMinutes != 0) return "option " + option + " given twice";
  std::string_view value;
  if (arguments[i] == kLockOption) {
    if (i + 1 == arguments.size()) return "option " + option + " needs a number of minutes";
    value = arguments[++i];
  } else {
    value = arguments[i].substr(kLockOption.size() + 1);
  }
  const std::optional<int> minutes = lockMinutes(value);
  if (!minutes) return "invalid time " + quoted(value) + " for " + option + std::string(kMinutesRule);
  line.lockAfterMinutes = *minutes;
  return std::nullopt;
}

// The lock time once every argument is read: the option's, which goes only
// with the run in the terminal, or else the environment's.
CommandLine withLockTime(CommandLine line, std::optional<std::string_view> variable) {
  if (line.mode != RunMode::kInteractive) {
    if (line.lockAfterMinutes == 0) return line;
    return refuse("option " + quoted(kLockOption) + " goes with the run in the terminal");
  }
  if (line.lockAfterMinutes != 0 || !variable || variable->empty()) return line;
  const std::optional<int> minutes = lockMinutes(*variable);
  if (!minutes) return refuse("invalid VERADOZI_LOCK_AFTER " + quoted(*variable) + std::string(kMinutesRule));
  line.lockAfterMinutes = *minutes;
  return line;
}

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

// The two names after --pdf or --restore at `i`, leaving `i` on the last
// one. A name that begins with '-' would be an option mistaken for a file:
// it is taken only after "--", which ends the options and may stand before
// either name. `needs` says what the option needs, for a refusal.
std::optional<std::string> takeTwoNames(std::span<const std::string_view> arguments, std::size_t& i, bool& optionsEnded,
                                        std::string_view needs, std::initializer_list<std::string*> names) {
  for (std::string* name : names) {
    if (!optionsEnded && i + 1 < arguments.size() && arguments[i + 1] == "--") {
      optionsEnded = true;
      ++i;
    }
    if (i + 1 >= arguments.size()) return std::string(needs);
    const std::string_view taken = arguments[++i];
    if (!optionsEnded && taken.starts_with("-")) {
      return std::string(needs) + ", not " + quoted(taken) + " (put '--' before a name that begins with '-')";
    }
    *name = taken;
  }
  return std::nullopt;
}

// --pdf FORM OUT.
std::optional<std::string> takePdf(std::span<const std::string_view> arguments, std::size_t& i, bool& optionsEnded,
                                   CommandLine& line) {
  if (auto taken = modeTaken(line, RunMode::kPdf, "--pdf")) return taken;
  if (auto refused = takeTwoNames(arguments, i, optionsEnded, "option '--pdf' needs a form file and an output file",
                                  {&line.pdf.formName, &line.pdf.outName})) {
    return refused;
  }
  line.mode = RunMode::kPdf;
  return std::nullopt;
}

// --restore COPY OUT, the names taken as --pdf takes its own.
std::optional<std::string> takeRestore(std::span<const std::string_view> arguments, std::size_t& i, bool& optionsEnded,
                                       CommandLine& line) {
  if (auto taken = modeTaken(line, RunMode::kRestore, "--restore")) return taken;
  if (auto refused = takeTwoNames(arguments, i, optionsEnded, "option '--restore' needs a copy and a form file to make",
                                  {&line.restore.copyName, &line.restore.outName})) {
    return refused;
  }
  line.mode = RunMode::kRestore;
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

// --codeword, --lock-after and --plain: whether arguments[i] is
// one of them, with the refusal, if any, in `why`.
bool takeOtherOption(std::span<const std::string_view> arguments, std::size_t& i, CommandLine& line,
                     std::optional<std::string>& why) {
  const std::string_view argument = arguments[i];
  if (argument == "--codeword" || argument.starts_with("--codeword=")) {
    why = takeCodeWord(arguments, i, line);
  } else if (argument == kLockOption || argument.starts_with(std::string(kLockOption) + "=")) {
    why = takeLockAfter(arguments, i, line);
  } else if (argument == "--plain") {
    if (line.pdf.plain) why = "option '--plain' given twice";
    line.pdf.plain = true;
  } else {
    return false;
  }
  return true;
}

// Writes `text` to standard output, all of it out before it gives 0. A
// write that fails (a full disk, a closed output) is told in one line on
// standard error, and gives 1.
int writeStandardOutput(const std::string& text) {
  int error = 0;
  if (std::fputs(text.c_str(), stdout) == EOF) error = errno;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  if (std::ferror(stdout) == 0) return 0;
  const std::string reason = describeSystemError(error != 0 ? error : EIO).reason;
  std::fputs((std::string(kProgram) + ": cannot write standard output: " + reason + "\n").c_str(), stderr);
  return 1;
}

// The code words from the system's random source, on standard output. A
// source that does not answer ends the run with its report.
int printCodeWords(std::size_t length) {
  SystemRandom random;
  std::string advice;
  try {
    random.seedRandom();
    advice = codeWordAdvice(random, length);
  } catch (const StopProgram& stop) {
    std::fputs(stop.report.c_str(), stderr);
    return stop.exitCode;
  }
  return writeStandardOutput(advice);
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments,
                             std::optional<std::string_view> lockAfterVariable) {
  CommandLine line;
  bool sizeGiven = false;
  bool optionsEnded = false;  // by "--": every argument after it is a name
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded) return refuse("unexpected argument " + quoted(argument));
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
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
    if (argument == "--pdf" || argument == "--restore") {
      auto refused = argument == "--pdf" ? takePdf(arguments, i, optionsEnded, line)
                                         : takeRestore(arguments, i, optionsEnded, line);
      if (refused) return refuse(*refused);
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
  return withLockTime(std::move(line), lockAfterVariable);
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const char* variable = std::getenv("VERADOZI_LOCK_AFTER");
  return parseCommandLine(arguments, variable ? std::optional<std::string_view>(variable) : std::nullopt);
}

std::chrono::milliseconds lockTime(const CommandLine& commandLine) {
  std::chrono::milliseconds perUnit = std::chrono::minutes(1);
#ifdef VERADOZI_TEST_SETTINGS
  if (const char* seconds = std::getenv("VERADOZI_TEST_LOCK_IN_SECONDS"); seconds && std::string_view(seconds) == "1") {
    perUnit = std::chrono::seconds(1);
  }
#endif
  return perUnit * commandLine.lockAfterMinutes;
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
         "                 draws heavier rules; OUT is never FORM itself. Put --\n"
         "                 before a name that begins with '-'\n"
         "      --restore COPY OUT\n"
         "                 rebuild a form file OUT, which must not exist yet, from\n"
         "                 its text copy or its printout saved as text, COPY; a\n"
         "                 name that begins with '-' needs -- before it, as for --pdf\n"
         "      --codeword [N]\n"
         "                 show five random code words of N letters (4 to 26, 8\n"
         "                 unless given) and their strength\n"
         "      --lock-after MINUTES\n"
         "                 lock the form screen after MINUTES (1 to 1440) without a\n"
         "                 key; the code word unlocks it (also VERADOZI_LOCK_AFTER)\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 after X, 255 after the break key (Ctrl-C), 1 when the\n"
         "program cannot start, a card or a restore cannot be made, or standard\n"
         "output cannot be written, 2 for a wrong command line; a runtime error\n"
         "ends it with that error's code.\n"
         "\n"
         "The keys of every screen, the files and the exit codes: man veradozi\n";
}

std::string versionText() { return std::string(kProgram) + " " + VERADOZI_VERSION + "\n"; }

int runWithoutTerminal(const CommandLine& commandLine) {
  switch (commandLine.mode) {
    case RunMode::kHelp:
      return writeStandardOutput(helpText());
    case RunMode::kVersion:
      return writeStandardOutput(versionText());
    case RunMode::kRefused:
      std::fputs(commandLine.refusal.c_str(), stderr);
      return 2;
    case RunMode::kCodeWord:
      return printCodeWords(commandLine.codeWordLength);
    case RunMode::kRestore: {
      // Names on the command line are the disk's own, UTF-8 already.
      PosixFileSystem files(".", FileCalls::system(), PosixFileSystem::Names::kAsOnDisk);
      if (const std::optional<Refusal> refusal = restoreFormFile(commandLine.restore, files)) {
        std::fputs(("veradozi: " + refusal->reason + "\n").c_str(), stderr);
        return 1;
      }
      return 0;
    }
    case RunMode::kPdf:  // the card writer's own program writes the card
    case RunMode::kInteractive:
      break;
  }
  return 1;  // the interactive run is main's, with the terminal
}

}  // namespace veradozi
