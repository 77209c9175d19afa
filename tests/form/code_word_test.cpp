/*
 * Checks the rules for code words and the screen that asks for one. The rules are tested as a
 * plain function from an entry to a message, which is empty when the entry is accepted. The screen
 * tests queue their keys in the scripted terminal, run enterCodeWord to its end and then look into
 * the recorded screens. There is one screen per key awaited, so an index into them is the number
 * of keys taken before.
 */
#include "form/code_word.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::Place;
using testing::screenWith;
using testing::TestPlatform;

const std::string kMessageIndent(14, ' ');

// The trailing spaces are part of the message, for they wipe what an earlier one left: 14 of
// indent, 14 of text, the character and 27 more make 56 cells.
std::string invalid(char c) { return kMessageIndent + "The Character " + c + " is an invalid character   "; }
std::string repeated(char c) { return kMessageIndent + "The Character " + c + " is used more than once     "; }
const std::string kShort = kMessageIndent + "Use a longer codeword." + std::string(30, ' ');

struct RuleCase {
  const char* name;
  std::string entry;
  std::string problem;  // empty: accepted
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class CodeWordRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CodeWordRules, ReportTheFirstProblemOnly) { EXPECT_EQ(codeWordProblem(GetParam().entry), GetParam().problem); }

// Some cases fix the order of the checks: in "jaja1" the second j comes before the digit, in
// "ja1ja" the digit before the second j, and "a1" is refused for its digit although it is also too
// short.
INSTANTIATE_TEST_SUITE_P(
    CodeWord, CodeWordRules,
    ::testing::Values(
        RuleCase{"Empty", "", kShort}, RuleCase{"ThreeLetters", "abc", kShort}, RuleCase{"FourLetters", "abcd", ""},
        RuleCase{"MixedCase", "JackPot", ""}, RuleCase{"AllTwentySix", "qwertyuiopasdfghjklzxcvbnm", ""},
        RuleCase{"TwentySeventhLetterRepeats", "qwertyuiopasdfghjklzxcvbnmQ", repeated('Q')},
        RuleCase{"CaseRepeatShowsTheLaterAsTyped", "Jackj", repeated('j')}, RuleCase{"Space", "jack pot", invalid(' ')},
        RuleCase{"RepeatBeforeDigit", "jaja1", repeated('j')}, RuleCase{"DigitBeforeRepeat", "ja1ja", invalid('1')},
        RuleCase{"TwoCharactersWithDigitIsInvalidNotShort", "a1", invalid('1')},
        RuleCase{"HighByte", "caf\xe9", invalid('\xe9')}, RuleCase{"PunctuationAfterLetters", "word!", invalid('!')}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CodeWordRules, MessagesHaveTheirWidths) {
  // A message is written over the one before it, so each has its own width.
  EXPECT_EQ(codeWordProblem("ab1").size(), 56u);
  EXPECT_EQ(codeWordProblem("abca").size(), 57u);
  EXPECT_EQ(codeWordProblem("abc").size(), 66u);
}

// A place is column, row and text, counted from 1. The prompt in row 18 is 19 spaces and 11
// characters, so typing starts in column 31.
std::vector<Place> entryScreenPlaces() {
  const std::string indent(11, ' ');
  return {{1, 2, indent + "V E R A D O Z I  -  Keeps track of PIN numbers."},
          {1, 12, indent + "Enter a code word, all letters, no repeated letters."},
          {1, 13, indent + "The word should contain as many letters as are contained in "},
          {1, 14, indent + "the longest password or PIN you will be encoding."},
          {1, 16, indent + "Remember that word, it is stored nowhere in this program!"},
          {1, 18, std::string(19, ' ') + "Codeword:  "},
          {1, 21, indent + "Examples: jackpot bdfhjlnp blacksmith pitchfork"}};
}

TEST(CodeWordScreen, RefusedEntryLeavesItsMessageWhileTheNextIsTyped) {
  TestPlatform t;
  t.terminal.line("ab1").line("jackpot").type(" ");
  enterCodeWord(t.state, t.platform);

  // The screen while the program waits for the first key of the second entry.
  const Screen& waiting = t.terminal.shown.at(4);
  auto places = entryScreenPlaces();
  places.push_back({1, 19, invalid('1')});
  expectScreen(waiting, screenWith(places));
  EXPECT_EQ(waiting.column(), 31);
  EXPECT_EQ(waiting.row(), 18);
}

TEST(CodeWordScreen, SecondRefusalWritesOverTheFirst) {
  TestPlatform t;
  t.terminal.line("jackpotj").line("abc").line("bdfhjlnp").type(" ");
  enterCodeWord(t.state, t.platform);
  // Eight letters and Enter, then three and Enter, are 13 keys, so screen 13 awaits the third
  // entry. The 66 cells of its message cover the 57 of the first.
  const Screen& waiting = t.terminal.shown.at(9 + 4);
  EXPECT_EQ(waiting.rowText(19), kShort + std::string(14, ' '));
}

TEST(CodeWordScreen, MessageOfALongEntryGoesBelowItsEnd) {
  TestPlatform t;
  // From column 31, 50 letters fill row 18 up to column 80, and the 1 falls in column 1 of row 19.
  std::string entry = std::string(50, 'q') + "1";  // ends on row 19
  t.terminal.line(entry).line("jackpot").type(" ");
  enterCodeWord(t.state, t.platform);
  const Screen& waiting = t.terminal.shown.at(entry.size() + 1);
  EXPECT_EQ(waiting.rowText(20).substr(0, 57), repeated('q'));
  EXPECT_EQ(waiting.rowText(19).substr(0, 1), "1");
}

TEST(CodeWordScreen, ConfirmsTheWordInUpperCaseAndWaitsForAKey) {
  TestPlatform t;
  t.terminal.line("jackPot").type("X");
  enterCodeWord(t.state, t.platform);

  EXPECT_EQ(t.state.CodeWord, "JACKPOT");
  EXPECT_EQ(t.state.choiceKey, 'X');
  EXPECT_TRUE(t.terminal.scriptDone());
  const Screen& confirmation = t.terminal.shown.back();
  expectScreen(confirmation, screenWith({{11, 18, "Your code word is \"JACKPOT\".  Remember it."},
                                         {1, 20, std::string(19, ' ') + "press any key"}}));
  EXPECT_EQ(confirmation.row(), 21);
  EXPECT_EQ(confirmation.column(), 1);
}

TEST(CodeWordScreen, ClearsWhatWasOnTheScreenOnce) {
  TestPlatform t;
  // One cell is left out because writing the last one would scroll the screen.
  t.console.screen().write(std::string(80 * 25 - 1, '#'));
  t.terminal.line("jackpot").type(" ");
  enterCodeWord(t.state, t.platform);
  expectScreen(t.terminal.shown.front(), screenWith(entryScreenPlaces()));
}

}  // namespace
}  // namespace veradozi
