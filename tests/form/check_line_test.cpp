#include "form/check_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/change_line.h"
#include "form/new_form.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::TestPlatform;

const std::string kCodeWord = "JACKPOT";
const std::string kHolds = "Line 5 holds this passcode.";
const std::string kDoesNotHold = "Line 5 does not hold this passcode.";

// A form whose lines all differ, with `passcode` hidden in line 5 by the
// line editor itself, and a screen full of '#' so that every cell the check
// writes shows.
struct Check {
  TestPlatform t;
  explicit Check(const std::string& passcode) {
    for (int line = 0; line < kFormLines; ++line) {
      for (int column = 1; column <= kFormColumns; ++column) {
        t.state.form.cell(line, column) = static_cast<char>('a' + (line + column) % 26);
      }
      t.state.form.label(line) = "line" + std::to_string(line) + " ";
    }
    t.state.WideSet = kWideSet;
    t.state.CodeWord = kCodeWord;
    t.state.choiceKey = '5';
    t.random = testing::FixedRandom(
        [](std::size_t i, std::uint16_t n) { return static_cast<std::uint16_t>((i * 37 + 5) % n); });
    t.terminal.line("bank").type("6").line(passcode);
    changeLine(t.state, t.platform);
    t.console.moveCursor(1, 1);
    t.console.writeText(std::string(Screen::kColumns * Screen::kRows - 1, '#'));
    t.console.moveCursor(7, 17);
  }

  // Runs the dialogue for line `digit` with `typed` at the passcode prompt
  // and gives the answer it shows. Every screen from the passcode prompt to
  // the answer must be the same: nothing of the passcode is shown.
  std::string answerFor(char digit, const std::string& typed) {
    const Form form = t.state.form;
    const Screen before = t.screen();
    t.terminal.shown.clear();
    t.terminal.type(std::string(1, digit)).line(typed).type(" ");
    checkLine(t.state, t.platform);
    EXPECT_TRUE(t.terminal.scriptDone());
    EXPECT_EQ(t.state.form, form) << "the form changed";
    expectOutsideDialogueAsBefore(before);

    const std::vector<Screen>& shown = t.terminal.shown;
    EXPECT_EQ(shown.size(), typed.size() + 3);  // the line prompt, each key, Enter, the answer
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
      EXPECT_EQ(shown[i], shown[1]) << "the passcode prompt changed after " << i - 1 << " keys of \"" << typed << "\"";
    }
    EXPECT_EQ(shown[1].rowText(20).substr(0, 25), "   Passcode (not shown): ");
    EXPECT_EQ(shown[1].column(), 26);
    // Three spaces, the answer, and spaces to the dialogue area's edge.
    std::string answer = shown.back().rowText(22).substr(0, 61);
    EXPECT_EQ(answer.substr(0, 3), "   ");
    answer.erase(answer.find_last_not_of(' ') + 1);
    return answer.substr(3);
  }

  // Rows 1 to 16 and 23 to 25, and columns 62 to 80 of the dialogue area,
  // are as they were.
  void expectOutsideDialogueAsBefore(const Screen& before) const {
    for (int row = 1; row <= Screen::kRows; ++row) {
      const std::string now = t.screen().rowText(row);
      const std::string was = before.rowText(row);
      if (row >= 17 && row <= 22) {
        EXPECT_EQ(now.substr(61), was.substr(61)) << "row " << row;
        EXPECT_EQ(now.substr(0, 61).find('#'), std::string::npos) << "row " << row << " is not blanked";
      } else {
        EXPECT_EQ(now, was) << "row " << row;
      }
    }
  }
};

TEST(CheckLine, AnswersByTheCellsUnderTheCodeWord) {
  const std::string full = "q7+Ab;z";  // as long as the code word
  for (std::size_t length = 0; length <= kCodeWord.size(); ++length) {
    const std::string passcode = full.substr(0, length);
    Check c(passcode);
    EXPECT_EQ(c.answerFor('5', passcode), kHolds) << "the right passcode \"" << passcode << "\"";
    // One wrong character, at each place in turn.
    for (std::size_t i = 0; i < length; ++i) {
      std::string wrong = passcode;
      wrong[i] = wrong[i] == 'X' ? 'Y' : 'X';
      EXPECT_EQ(c.answerFor('5', wrong), kDoesNotHold) << "\"" << wrong << "\" for \"" << passcode << "\"";
    }
    // One character more than the code word has letters, the first seven
    // those of the line: no line holds it.
    std::string longer;
    for (char letter : kCodeWord) longer.push_back(c.t.state.form.cell(5, letter - 'A' + 1));
    EXPECT_EQ(c.answerFor('5', longer), kHolds) << "the line's seven cells";
    EXPECT_EQ(c.answerFor('5', longer + "x"), kDoesNotHold) << "longer than the code word";
    // The same passcode in another line's cells is not there.
    if (length > 0) {
      EXPECT_EQ(c.answerFor('4', passcode), "Line 4 does not hold this passcode.");
    }
  }
}

TEST(CheckLine, AnEmptyPasscodeIsHeldByEveryLine) {
  Check c("4711");
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_EQ(c.answerFor(digit, ""), std::string("Line ") + digit + " holds this passcode.");
  }
}

TEST(CheckLine, OtherKeysAtTheLinePromptAndBackspaceAtThePasscodeType) {
  Check c("4711");
  c.t.terminal.type("ax").press(Key::Kind::kEnter).press(Key::Kind::kOther).type("5");
  c.t.terminal.type("47").press(Key::Kind::kBackspace).press(Key::Kind::kBackspace).press(Key::Kind::kBackspace);
  c.t.terminal.type("4712").press(Key::Kind::kBackspace).line("1").type(" ");
  checkLine(c.t.state, c.t.platform);
  EXPECT_TRUE(c.t.terminal.scriptDone());
  EXPECT_EQ(c.t.screen().rowText(18).substr(0, 29), "   Check which line (0..9)? 5");
  EXPECT_EQ(c.t.screen().rowText(22).substr(0, 30), "   " + kHolds);
}

TEST(CheckLine, EscapeAtEitherPromptPutsTheScreenBack) {
  for (const std::string& before : {std::string(), std::string("5"), std::string("547")}) {
    Check c("4711");
    const Screen screen = c.t.screen();
    const Form form = c.t.state.form;
    c.t.terminal.type(before).press(Key::Kind::kEscape);
    checkLine(c.t.state, c.t.platform);
    EXPECT_TRUE(c.t.terminal.scriptDone()) << "Escape after \"" << before << "\"";
    EXPECT_EQ(c.t.screen(), screen) << "Escape after \"" << before << "\"";
    EXPECT_EQ(c.t.state.form, form);
  }
}

}  // namespace
}  // namespace veradozi
