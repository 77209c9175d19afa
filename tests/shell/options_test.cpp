/*
 * Checks how command line arguments become a run mode with its values, or a refusal of one line.
 * Two tables of cases go through parseCommandLine: one for the PDF options and general syntax, one
 * for code words, restore and the card's print. Further tests hold the help text against the
 * parser, take the lock time from the option or the environment, and turn it into a duration with
 * lockTime. That last test changes the process environment and clears its variable at the end.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace veradozi {
namespace {

// One row of the first table: the arguments and what the parser must make of them. Rows fill the
// fields by position, so a new field belongs at the end or all rows shift. The defaults are the
// values expected when the arguments set nothing. The views point to string literals, which
// outlive the test.
struct ParseCase {
  const char* name;
  std::vector<std::string_view> arguments;
  RunMode mode;
  std::string form = "";
  std::string output = "";
  CardSize size = CardSize::card;
  // kRefused: a text the refusal must hold (the argument it names).
  std::string names = "";
};

// GoogleTest finds this by argument type and uses it to print a parameter, so a failing case shows
// its name instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

// Carries only the parameter type; the rows come from the instantiation below.
class CommandLineCases : public ::testing::TestWithParam<ParseCase> {};

// Runs once for each row. The names and the size are compared for refused rows too, and those rows
// expect the defaults: after "--pdf a b --pdf c d" the result must hold neither a nor b.
TEST_P(CommandLineCases, GiveTheModeAndItsValues) {
  const ParseCase& c = GetParam();
  const CommandLine line = parseCommandLine(c.arguments);
  // Stops here on a wrong mode, since the checks below depend on it, and prints the refusal to
  // show why the parser objected.
  ASSERT_EQ(line.mode, c.mode) << line.refusal;
  EXPECT_EQ(line.pdf.formName, c.form);
  EXPECT_EQ(line.pdf.outName, c.output);
  EXPECT_EQ(line.pdf.size, c.size);
  if (c.mode == RunMode::kRefused) {
    // One line, naming the program and the fault, pointing to the help.
    EXPECT_TRUE(line.refusal.starts_with("veradozi: ")) << line.refusal;
    // An empty text is found in any string, so a refused row has to fill in names for this check
    // to mean something.
    EXPECT_NE(line.refusal.find(c.names), std::string::npos) << line.refusal;
    EXPECT_NE(line.refusal.find("--help"), std::string::npos) << line.refusal;
    EXPECT_TRUE(line.refusal.ends_with("\n")) << line.refusal;
    // The first line break must be the last character, which makes the refusal a single line. An
    // empty refusal would pass here, because npos equals size_t 0 - 1; the checks of its beginning
    // and end catch that.
    EXPECT_EQ(line.refusal.find('\n'), line.refusal.size() - 1) << line.refusal;
  } else {
    // An accepted command line carries no leftover message.
    EXPECT_EQ(line.refusal, "");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineCases,
    ::testing::Values(
        ParseCase{"NoArgumentsRunsInTheTerminal", {}, RunMode::kInteractive},
        ParseCase{"Help", {"--help"}, RunMode::kHelp},
        ParseCase{"Version", {"--version"}, RunMode::kVersion},
        ParseCase{"FirstOfHelpAndVersionWins", {"--version", "--help"}, RunMode::kVersion},
        ParseCase{"HelpWinsOverWhatFollows", {"--help", "--bogus"}, RunMode::kHelp},
        ParseCase{"UnknownBeforeHelpIsRefused", {"--bogus", "--help"}, RunMode::kRefused, "", "", CardSize::card,
                  "'--bogus'"},
        ParseCase{"UnknownLongOption", {"--verbose"}, RunMode::kRefused, "", "", CardSize::card, "'--verbose'"},
        ParseCase{"ShortOption", {"-h"}, RunMode::kRefused, "", "", CardSize::card, "'-h'"},
        ParseCase{"AbbreviationIsNotTaken", {"--vers"}, RunMode::kRefused, "", "", CardSize::card, "'--vers'"},
        ParseCase{"PlainWord", {"bank.pin"}, RunMode::kRefused, "", "", CardSize::card, "'bank.pin'"},
        ParseCase{"LoneDash", {"-"}, RunMode::kRefused, "", "", CardSize::card, "'-'"},
        ParseCase{"PdfCardByDefault", {"--pdf", "bank.pin", "bank.pdf"}, RunMode::kPdf, "bank.pin", "bank.pdf"},
        ParseCase{"PdfSizeAfter", {"--pdf", "a.pin", "a.pdf", "--size", "a4"}, RunMode::kPdf, "a.pin", "a.pdf",
                  CardSize::a4},
        ParseCase{"PdfSizeBefore", {"--size", "letter", "--pdf", "a.pin", "a.pdf"}, RunMode::kPdf, "a.pin", "a.pdf",
                  CardSize::letter},
        ParseCase{"PdfSizeWithEquals", {"--pdf", "a.pin", "a.pdf", "--size=card"}, RunMode::kPdf, "a.pin", "a.pdf",
                  CardSize::card},
        ParseCase{"PdfNamesLikeOptionsAfterTheEnd", {"--pdf", "--", "--help", "-"}, RunMode::kPdf, "--help", "-"},
        ParseCase{"PdfEndBeforeTheOutput", {"--size", "a4", "--pdf", "a.pin", "--", "-x.pdf"}, RunMode::kPdf,
                  "a.pin", "-x.pdf", CardSize::a4},
        ParseCase{"PdfEndBeforeBoth", {"--", "--pdf", "a", "b"}, RunMode::kRefused, "", "", CardSize::card,
                  "'--pdf'"},
        ParseCase{"PdfOptionForTheOutput", {"--pdf", "a.pin", "--size"}, RunMode::kRefused, "", "",
                  CardSize::card, "'--size'"},
        ParseCase{"PdfOutputLikeAnOption", {"--pdf", "a.pin", "-x.pdf"}, RunMode::kRefused, "", "",
                  CardSize::card, "'-x.pdf'"},
        ParseCase{"PdfFormLikeAnOption", {"--pdf", "-", "b.pdf"}, RunMode::kRefused, "", "", CardSize::card,
                  "'-'"},
        ParseCase{"NothingAfterTheEnd", {"--"}, RunMode::kInteractive},
        ParseCase{"OptionAfterTheEndIsAName", {"--", "--help"}, RunMode::kRefused, "", "", CardSize::card,
                  "unexpected argument '--help'"},
        ParseCase{"PdfWithoutOutput", {"--pdf", "a.pin"}, RunMode::kRefused, "", "", CardSize::card, "'--pdf'"},
        ParseCase{"PdfAlone", {"--pdf"}, RunMode::kRefused, "", "", CardSize::card, "'--pdf'"},
        ParseCase{"PdfTwice", {"--pdf", "a", "b", "--pdf", "c", "d"}, RunMode::kRefused, "", "", CardSize::card,
                  "'--pdf'"},
        ParseCase{"UnknownSize", {"--pdf", "a", "b", "--size", "A5"}, RunMode::kRefused, "", "", CardSize::card,
                  "'A5'"},
        ParseCase{"SizeIsCaseSensitive", {"--pdf", "a", "b", "--size=A4"}, RunMode::kRefused, "", "",
                  CardSize::card, "'A4'"},
        ParseCase{"SizeWithoutValue", {"--pdf", "a", "b", "--size"}, RunMode::kRefused, "", "", CardSize::card,
                  "'--size'"},
        ParseCase{"SizeTwice", {"--pdf", "a", "b", "--size", "a4", "--size", "a4"}, RunMode::kRefused, "", "",
                  CardSize::card, "'--size'"},
        ParseCase{"SizeWithoutPdf", {"--size", "a4"}, RunMode::kRefused, "", "", CardSize::card, "'--size'"},
        ParseCase{"ExtraWordAfterPdf", {"--pdf", "a", "b", "c"}, RunMode::kRefused, "", "", CardSize::card,
                  "'c'"}));
// clang-format on

// The code words, the restore and the card's plain and large print.
struct ModeCase {
  // One row of the second table. Its rows name their fields, and C++ wants designated initializers
  // in declaration order, so moving a field here breaks rows that set it. Fields a row leaves out
  // are still compared: a restore must keep the default code word length, and a code word run must
  // keep the card size.
  const char* name;
  std::vector<std::string_view> arguments;
  RunMode mode;
  std::size_t length = kDefaultCodeWordLength;
  std::string copy = "";
  std::string made = "";
  bool plain = false;
  CardSize size = CardSize::card;
  std::string names = "";  // kRefused: a text the refusal must hold
};

// Serves the same purpose as the one for ParseCase; the overload is picked by the parameter's
// type.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

// A fixture of its own, because a parameterized fixture is tied to one parameter type.
class ModeCases : public ::testing::TestWithParam<ModeCase> {};

// Compares the values of all modes for every row, so an option that leaks into another mode's
// values is noticed. Refused rows expect defaults here as well: "--plain" given twice must leave
// plain false. The PDF file names are not compared; the first table covers them.
TEST_P(ModeCases, GiveTheModeAndItsValues) {
  const ModeCase& c = GetParam();
  const CommandLine line = parseCommandLine(c.arguments);
  ASSERT_EQ(line.mode, c.mode) << line.refusal;
  EXPECT_EQ(line.codeWordLength, c.length);
  EXPECT_EQ(line.restore.copyName, c.copy);
  EXPECT_EQ(line.restore.outName, c.made);
  EXPECT_EQ(line.pdf.plain, c.plain);
  EXPECT_EQ(line.pdf.size, c.size);
  if (c.mode == RunMode::kRefused) {
    // Many rows give a whole phrase, not just the argument, so this also tells apart refusals
    // about the same option, such as "given twice" and "goes alone".
    EXPECT_NE(line.refusal.find(c.names), std::string::npos) << line.refusal;
    // Fixes the exact ending, where the first table asks only for "--help" somewhere and a final
    // line break.
    EXPECT_TRUE(line.refusal.ends_with("; try 'veradozi --help'\n")) << line.refusal;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, ModeCases,
    ::testing::Values(
        ModeCase{.name = "CodeWordOfEightByDefault", .arguments = {"--codeword"}, .mode = RunMode::kCodeWord},
        ModeCase{.name = "CodeWordShortest", .arguments = {"--codeword", "4"}, .mode = RunMode::kCodeWord, .length = 4},
        ModeCase{.name = "CodeWordLongest", .arguments = {"--codeword", "26"}, .mode = RunMode::kCodeWord,
                 .length = 26},
        ModeCase{.name = "CodeWordWithEquals", .arguments = {"--codeword=12"}, .mode = RunMode::kCodeWord,
                 .length = 12},
        ModeCase{.name = "CodeWordThenHelp", .arguments = {"--codeword", "--help"}, .mode = RunMode::kHelp},
        ModeCase{.name = "CodeWordTooShort", .arguments = {"--codeword", "3"}, .mode = RunMode::kRefused,
                 .names = "invalid code word length '3' (4 to 26)"},
        ModeCase{.name = "CodeWordTooLong", .arguments = {"--codeword", "27"}, .mode = RunMode::kRefused,
                 .names = "'27'"},
        ModeCase{.name = "CodeWordHuge", .arguments = {"--codeword", "18446744073709551620"},
                 .mode = RunMode::kRefused, .names = "'18446744073709551620'"},
        ModeCase{.name = "CodeWordNotANumber", .arguments = {"--codeword", "8x"}, .mode = RunMode::kRefused,
                 .names = "'8x'"},
        ModeCase{.name = "CodeWordEmpty", .arguments = {"--codeword="}, .mode = RunMode::kRefused, .names = "''"},
        ModeCase{.name = "CodeWordNegative", .arguments = {"--codeword", "-8"}, .mode = RunMode::kRefused,
                 .names = "'-8'"},
        ModeCase{.name = "CodeWordTwice", .arguments = {"--codeword", "--codeword"}, .mode = RunMode::kRefused,
                 .names = "'--codeword' given twice"},
        ModeCase{.name = "CodeWordWithPdf", .arguments = {"--codeword", "--pdf", "a", "b"},
                 .mode = RunMode::kRefused, .names = "'--pdf' goes alone"},
        ModeCase{.name = "Restore", .arguments = {"--restore", "bank.txt", "bank.pin"}, .mode = RunMode::kRestore,
                 .copy = "bank.txt", .made = "bank.pin"},
        ModeCase{.name = "RestoreWithoutOutput", .arguments = {"--restore", "bank.txt"}, .mode = RunMode::kRefused,
                 .names = "'--restore'"},
        ModeCase{.name = "RestoreOutputLikeAnOption", .arguments = {"--restore", "bank.txt", "-o"},
                 .mode = RunMode::kRefused, .names = "'-o'"},
        // As for --pdf: a name that begins with '-' is taken only after
        // "--", which may stand before either name.
        ModeCase{.name = "RestoreCopyLikeAnOption", .arguments = {"--restore", "--size", "bank.pin"},
                 .mode = RunMode::kRefused, .names = "not '--size' (put '--' before a name that begins with '-')"},
        ModeCase{.name = "RestoreNamesLikeOptionsAfterTheEnd", .arguments = {"--restore", "--", "--help", "-x.pin"},
                 .mode = RunMode::kRestore, .copy = "--help", .made = "-x.pin"},
        ModeCase{.name = "RestoreEndBeforeTheOutput", .arguments = {"--restore", "bank.txt", "--", "-x.pin"},
                 .mode = RunMode::kRestore, .copy = "bank.txt", .made = "-x.pin"},
        ModeCase{.name = "RestoreEndBeforeTheCopy", .arguments = {"--restore", "--", "-a.txt", "b.pin"},
                 .mode = RunMode::kRestore, .copy = "-a.txt", .made = "b.pin"},
        ModeCase{.name = "RestoreEndTakesNoName", .arguments = {"--restore", "--", "a.txt"},
                 .mode = RunMode::kRefused, .names = "'--restore' needs a copy and a form file to make"},
        ModeCase{.name = "RestoreEndBeforeBoth", .arguments = {"--", "--restore", "a", "b"},
                 .mode = RunMode::kRefused, .names = "unexpected argument '--restore'"},
        ModeCase{.name = "RestoreWithSize", .arguments = {"--restore", "a", "b", "--size", "a4"},
                 .mode = RunMode::kRefused, .names = "'--size'"},
        ModeCase{.name = "RestoreAfterPdf", .arguments = {"--pdf", "a", "b", "--restore", "c", "d"},
                 .mode = RunMode::kRefused, .names = "'--restore' goes alone"},
        ModeCase{.name = "PlainCard", .arguments = {"--pdf", "a", "b", "--plain"}, .mode = RunMode::kPdf,
                 .plain = true},
        ModeCase{.name = "LargePrint", .arguments = {"--size=large", "--plain", "--pdf", "a", "b"},
                 .mode = RunMode::kPdf, .plain = true, .size = CardSize::large},
        ModeCase{.name = "PlainTwice", .arguments = {"--pdf", "a", "b", "--plain", "--plain"},
                 .mode = RunMode::kRefused, .names = "'--plain' given twice"},
        ModeCase{.name = "PlainWithoutPdf", .arguments = {"--plain"}, .mode = RunMode::kRefused,
                 .names = "'--plain' goes with '--pdf'"}));
// clang-format on

TEST(Options, HelpBeginsWithTheUsageLineAndNamesEveryOption) {
  // Kept in a named variable because the regex iterators below point into it until the loop ends.
  const std::string help = helpText();
  EXPECT_TRUE(help.starts_with("Usage: veradozi [OPTION]...\n")) << help;
  // Every option the parser takes is in the help, and every option the
  // help shows is taken.
  for (std::string_view option :
       {"--pdf", "--size", "--plain", "--restore", "--codeword", "--lock-after", "--help", "--version"}) {
    // This is the direction from parser to help. The list is written by hand, so a new option has
    // to be added to it.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Matches two dashes and lower-case words joined by single dashes. "--lock-after" is taken
  // whole, while "--size=a4" would give just "--size".
  const std::regex shown("--[a-z]+(-[a-z]+)*");
  // A default-constructed iterator marks the end of the matches.
  for (auto it = std::sregex_iterator(help.begin(), help.end(), shown); it != std::sregex_iterator(); ++it) {
    const std::string option = it->str();
    // The view refers to the string above, which has to live until the parser has returned.
    // Options without a line below are tried alone.
    std::vector<std::string_view> arguments = {option};
    // These options are refused on their own, so they get the least command line that makes them
    // valid. Without it, "--pdf" alone would be refused for its missing names and the help would
    // seem wrong.
    if (option == "--pdf") arguments = {"--pdf", "a", "b"};
    if (option == "--size") arguments = {"--pdf", "a", "b", "--size", "large"};
    if (option == "--plain") arguments = {"--pdf", "a", "b", "--plain"};
    if (option == "--restore") arguments = {"--restore", "a.txt", "a.pin"};
    if (option == "--lock-after") arguments = {option, "10"};
    EXPECT_NE(parseCommandLine(arguments).mode, RunMode::kRefused) << option << " is shown but refused";
  }
}

// Each row gives arguments, the value of the environment variable and the minutes expected. With
// neither given the result is 0, and an empty variable counts the same as an unset one. The option
// wins over the variable, whose text is then not even checked: "--lock-after 3" beside "none"
// gives 3. Accepted values are plain digits from 1 to 1440, a full day of 24 * 60 minutes; "007"
// is decimal 7, while a sign, a space or a unit is refused.
TEST(Options, LockAfterTakesMinutesFromTheOptionOrElseTheEnvironment) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<std::string_view> variable;
    // 0 is an accepted run without a lock, so a refusal needs a value of its own.
    int minutes;  // -1: refused
    std::string names = "";
  };
  // No value at all, as opposed to a variable that is set but empty.
  const std::optional<std::string_view> unset;
  // The temporary vector is the range itself, so it lives until the loop is done and the reference
  // stays valid.
  for (const Case& c : std::vector<Case>{
           {{}, unset, 0},
           {{"--lock-after", "5"}, unset, 5},
           {{"--lock-after=15"}, unset, 15},
           {{"--lock-after", "1"}, unset, 1},
           {{"--lock-after", "1440"}, unset, 1440},
           {{"--lock-after", "007"}, unset, 7},
           {{"--lock-after"}, unset, -1, "'--lock-after' needs a number of minutes"},
           {{"--lock-after="}, unset, -1, "invalid time '' for '--lock-after' (minutes, 1 to 1440)"},
           {{"--lock-after", "0"}, unset, -1, "invalid time '0'"},
           {{"--lock-after", "1441"}, unset, -1, "invalid time '1441'"},
           {{"--lock-after", "99999"}, unset, -1, "invalid time '99999'"},
           {{"--lock-after", "-5"}, unset, -1, "invalid time '-5'"},
           {{"--lock-after", "+5"}, unset, -1, "invalid time '+5'"},
           {{"--lock-after", "5m"}, unset, -1, "invalid time '5m'"},
           {{"--lock-after", " 5"}, unset, -1, "invalid time ' 5'"},
           {{"--lock-after", "5", "--lock-after", "5"}, unset, -1, "'--lock-after' given twice"},
           {{"--lock-after", "5", "--pdf", "a", "b"}, unset, -1, "'--lock-after' goes with the run in the terminal"},
           {{"--lock-afterwards"}, unset, -1, "'--lock-afterwards'"},
           {{}, "7", 7},
           {{}, "", 0},
           {{"--lock-after", "3"}, "7", 3},
           {{"--lock-after", "3"}, "none", 3},
           {{}, "0", -1, "invalid VERADOZI_LOCK_AFTER '0' (minutes, 1 to 1440)"},
           {{}, "ten", -1, "invalid VERADOZI_LOCK_AFTER 'ten'"},
       }) {
    // Builds a description of the row for the messages, since all rows share one test and have no
    // names.
    std::string what;
    for (std::string_view a : c.arguments) what += std::string(a) + " ";
    // The quotes tell an empty value, shown as '', from an unset one.
    what += "with VERADOZI_LOCK_AFTER " + (c.variable ? "'" + std::string(*c.variable) + "'" : std::string("unset"));
    const CommandLine line = parseCommandLine(c.arguments, c.variable);
    if (c.minutes < 0) {
      // A wrong mode ends the whole test, so rows after the first such failure are not tried.
      ASSERT_EQ(line.mode, RunMode::kRefused) << what;
      EXPECT_NE(line.refusal.find(c.names), std::string::npos) << what << ": " << line.refusal;
    } else {
      // Rows with minutes are all terminal runs; the lock time is refused together with "--pdf".
      ASSERT_EQ(line.mode, RunMode::kInteractive) << what << ": " << line.refusal;
      EXPECT_EQ(line.lockAfterMinutes, c.minutes) << what;
    }
  }
  // The runs without a terminal do not read the environment.
  EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"--pdf", "a", "b"}, "ten").mode, RunMode::kPdf);
  // The same "ten" that refuses a terminal run must not get in the way of the help.
  EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"--help"}, "ten").mode, RunMode::kHelp);
}

// Follows lockTime through the states of the variable. Unset, five minutes stay five minutes. With
// "1", a build with VERADOZI_TEST_SETTINGS counts the minutes as seconds, so 5 minutes become 5
// seconds, and other builds ignore it. A time of zero stays zero throughout.
TEST(Options, TheTestsSecondsOnlyEverShortenALockThatWasAskedFor) {
  CommandLine none;
  CommandLine five;
  // Set directly, without the parser, so that this test depends on lockTime alone.
  five.lockAfterMinutes = 5;
  // Clears a value the test run may have inherited, which could change the first two results.
  unsetenv("VERADOZI_TEST_LOCK_IN_SECONDS");
  EXPECT_EQ(lockTime(none), std::chrono::milliseconds(0));
  EXPECT_EQ(lockTime(five), std::chrono::minutes(5));
  // None of these is the value that switches to seconds, so the result is the same in both kinds
  // of build. "60" shows that the variable is not read as a number of seconds.
  for (const char* value : {"0", "yes", "60", ""}) {
    // The last argument asks for overwriting. With 0 the first value would stay and the later ones
    // would not be tried.
    setenv("VERADOZI_TEST_LOCK_IN_SECONDS", value, 1);
    EXPECT_EQ(lockTime(five), std::chrono::minutes(5)) << "'" << value << "'";
  }
  setenv("VERADOZI_TEST_LOCK_IN_SECONDS", "1", 1);
  EXPECT_EQ(lockTime(none), std::chrono::milliseconds(0)) << "no lock asked for, none made";
#ifdef VERADOZI_TEST_SETTINGS
  // Compiled by the same macro that marks a build with test settings; the two branches expect
  // opposite results from the same call.
  EXPECT_EQ(lockTime(five), std::chrono::seconds(5));
#else
  EXPECT_EQ(lockTime(five), std::chrono::minutes(5)) << "a build for users reads no test setting";
#endif
  // The environment belongs to the whole process, so a value left here would reach tests that run
  // later.
  unsetenv("VERADOZI_TEST_LOCK_IN_SECONDS");
}

TEST(Options, VersionIsTheProgramNameAndThreeNumbers) {
  // regex_match must cover the whole text, so a missing third number, a suffix after it or a
  // missing line break fails.
  EXPECT_TRUE(std::regex_match(versionText(), std::regex("veradozi [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << versionText();
}

// The program name is itself a valid option here. Were it parsed, "--version" would come first and
// win, and the mode would be kVersion instead of kPdf.
TEST(Options, ArgvSkipsTheProgramName) {
  const char* argv[] = {"--version", "--pdf", "x.pin", "x.pdf", nullptr};
  EXPECT_EQ(parseCommandLine(4, argv).mode, RunMode::kPdf);
  EXPECT_EQ(parseCommandLine(4, argv).pdf.formName, "x.pin");
  // A count of 1 leaves the program name alone, which is the same as no arguments; the entries
  // after it must not be read.
  EXPECT_EQ(parseCommandLine(1, argv).mode, RunMode::kInteractive);
}

}  // namespace
}  // namespace veradozi
