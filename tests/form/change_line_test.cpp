#include "form/change_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "form/new_form.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::FixedRandom;
using testing::ScriptEnded;
using testing::TestPlatform;

std::string lineText(const Form& form, int line) {
  std::string text;
  for (int column = 1; column <= kFormColumns; ++column) text.push_back(form.cell(line, column));
  return text;
}

// A form whose lines can be told apart, so a stray write shows.
void fillForm(ProgramState& state) {
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      state.form.cell(line, column) = static_cast<char>('a' + (line + column) % 26);
    }
    state.form.label(line) = "line" + std::to_string(line) + " ";
  }
  state.WideSet = kWideSet;
  state.CharSet = "0123456789";
}

struct ChangeCase {
  const char* name;
  std::string codeWord;
  char set;
  std::size_t poolLength;
  std::string passcode;
  std::vector<std::uint16_t> draws;  // one per column, A to Z
  std::string line;                  // the line afterwards, A to Z
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeLine : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeLine, RefillsTheLineThenPlacesThePasscodeByTheCodeWord) {
  const ChangeCase& c = GetParam();
  TestPlatform t;
  fillForm(t.state);
  t.state.CodeWord = c.codeWord;
  t.state.choiceKey = '3';
  t.random = FixedRandom(c.draws);
  const Form before = t.state.form;
  t.terminal.line("bank").type(std::string(1, c.set)).line(c.passcode);

  changeLine(t.state, t.platform);

  EXPECT_EQ(lineText(t.state.form, 3), c.line);
  EXPECT_EQ(t.state.form.label(3), "bank  ");
  // 26 draws from the chosen pool, also for the columns the passcode takes.
  EXPECT_EQ(t.random.bounds, std::vector<std::uint16_t>(26, static_cast<std::uint16_t>(c.poolLength)));
  EXPECT_EQ(t.state.CharSet.size(), c.poolLength);
  for (int line = 0; line < kFormLines; ++line) {
    if (line == 3) continue;
    EXPECT_EQ(lineText(t.state.form, line), lineText(before, line)) << "line " << line;
    EXPECT_EQ(t.state.form.label(line), before.label(line)) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChangeLine,
    ::testing::Values(
        // clang-format off
        // Set 5: capitals at 0-25, digits at 26-35, symbols at 36-47, capitals
        // again at 48-73 and 74-99. The passcode goes to J, A, C and K; P, O
        // and T, the rest of the code word, keep their filler.
        ChangeCase{"PasscodeInTheCodeWordsColumns", "JACKPOT", '5', 100, "X7+Q",
                   {0, 25, 26, 35, 36, 47, 48, 99, 40, 41, 42, 43, 44, 45, 46, 74, 73, 30, 1, 2, 3, 60, 87, 27, 28, 29},
                   "7Z+9+*AZ;XQ[]()AZ4BCDMN123"},
        // Set 6: lower case at 0-77, capitals at 78-103, then digits and
        // symbols twice from 104.
        ChangeCase{"EmptyPasscodeLeavesOnlyFiller", "JACKPOT", '6', 148, "",
                   {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110, 115, 120, 125},
                   "afkpuzejotydinsxCHMRW16-}*"},
        // Every column is named, so no filler is left; the filler would be Z.
        ChangeCase{"TwentySixLettersLeaveNoFiller", "ZYXWVUTSRQPONMLKJIHGFEDCBA", '4', 52,
                   "abcdefghijklmnopqrstuvwxyz", std::vector<std::uint16_t>(26, 51), "zyxwvutsrqponmlkjihgfedcba"}),
    // clang-format on
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChangeLineLimit, PasscodeLongerThanTheCodeWordTouchesNoLine) {
  TestPlatform t;
  fillForm(t.state);
  t.state.CodeWord = "JACK";
  t.state.choiceKey = '0';
  const Form before = t.state.form;
  // After the refusal the set menu waits again; the script ends there.
  t.terminal.line("pin").type("1").line("12345");
  EXPECT_THROW(changeLine(t.state, t.platform), ScriptEnded);
  EXPECT_EQ(t.state.form, before);
  EXPECT_TRUE(t.random.bounds.empty());
}

TEST(ChangeLineLimit, ChangingALineAgainReplacesAllOfIt) {
  TestPlatform t;
  fillForm(t.state);
  t.state.CodeWord = "JACK";
  t.state.choiceKey = '9';
  t.terminal.line("first").type("3").line("abcd");
  changeLine(t.state, t.platform);
  t.terminal.line("").type("1").line("12");
  changeLine(t.state, t.platform);
  // The default draws give the pool's first character, 0, to every filler.
  // clang-format off
  EXPECT_EQ(lineText(t.state.form, 9), "2000000001" "0000000000000000");
  // clang-format on
  EXPECT_EQ(t.state.form.label(9), "      ");
  EXPECT_EQ(t.state.CharSet, "0123456789");
}

}  // namespace
}  // namespace veradozi
