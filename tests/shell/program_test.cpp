#include "shell/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form/dialogue.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::ScriptEnded;
using testing::TestPlatform;

// The check writes its answer in row 22 too, so a row that is merely not blank proves nothing; the
// full 16 columns, six blanks and ten characters, must match.
bool showsTheMenu(const Screen& screen) { return screen.rowText(22).substr(0, 16) == "      X to exit."; }

// Counts drawings, not distinct screens: the same form screen shown again after a command counts
// again. Tests use this to tell how often the command loop came round.
int formScreensShown(const TestPlatform& t) {
  int count = 0;
  for (const Screen& s : t.terminal.shown) count += showsTheMenu(s) ? 1 : 0;
  return count;
}

TEST(CommandLoop, UpperCaseXClearsTheScreenAndEnds) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("X");
  runProgram(t.state, t.platform);
  EXPECT_TRUE(t.terminal.scriptDone());
  EXPECT_EQ(t.screen(), Screen());  // blank, cursor at (1, 1)
  EXPECT_EQ(t.terminal.shown.back(), Screen()) << "the blank screen is shown before the end";
  EXPECT_EQ(formScreensShown(t), 1);
}

TEST(CommandLoop, AFailedWriteOfTheLastClearStopsLikeAnyOtherFailedWrite) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("X");
  // Arms the failure for output after the last key has been taken, so the earlier screens still
  // appear and the clear after X is the first to fail.
  t.terminal.presentErrorOnceDone = EIO;
  try {
    runProgram(t.state, t.platform);
    // Reached only if runProgram returns normally; FAIL records the failure and leaves the test,
    // so an error that was swallowed cannot pass unnoticed.
    FAIL() << "the run ended as if the clear had been shown";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, EIO);
    // The report carries the error number in three digits: EIO is 5 and becomes 005. What follows
    // "at" is left open and printed if the check fails.
    EXPECT_TRUE(stop.report.starts_with("Runtime error 005 at ")) << stop.report;
  }
  EXPECT_EQ(t.terminal.shown.back(), Screen());  // the clear was what failed
}

TEST(CommandLoop, OtherKeysRedrawTheFormScreen) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("x?\r\x1b").type("X");
  runProgram(t.state, t.platform);
  // One drawing on arrival and one after each of the four keys x, ?, Return and the escape byte
  // make 5; the X draws no further form screen.
  EXPECT_EQ(formScreensShown(t), 5);
  // Nothing changed between the drawings.
  const Screen* first = nullptr;
  for (const Screen& s : t.terminal.shown) {
    if (!showsTheMenu(s)) continue;
    // The first form screen becomes the yardstick for the later ones. The pointer stays good
    // because the run is over and the list no longer grows.
    if (first == nullptr) first = &s;
    EXPECT_EQ(s, *first);
  }
}

TEST(CommandLoop, XOnTheConfirmationScreenDoesNotEndTheProgram) {
  TestPlatform t;
  t.terminal.line("jackpot").type("X");
  // The X is used up in leaving the confirmation. The form screen is then drawn once and asks for
  // a key the script does not have, which ends the run with ScriptEnded.
  EXPECT_THROW(runProgram(t.state, t.platform), ScriptEnded);
  EXPECT_EQ(formScreensShown(t), 1);
  EXPECT_EQ(t.state.choiceKey, ' ');
}

TEST(CommandLoop, SeedsOnceBeforeTheFormIsMade) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("X");
  runProgram(t.state, t.platform);
  EXPECT_EQ(t.random.seeds, 1);
  // The number of draws that making a new form takes. Later tests start from the same 261, so a
  // higher count there means that something after the new form drew again.
  EXPECT_EQ(t.random.bounds.size(), 261u);
  EXPECT_EQ(t.state.CodeWord, "JACKPOT");
}

TEST(CommandLoop, FormScreenStartsFromACleanScreen) {
  // With 26 letters the confirmation runs to column 71 of row 18, past the
  // menu's 61 columns: only the clearing of the screen takes it away.
  TestPlatform t;
  t.terminal.line("qwertyuiopasdfghjklzxcvbnm").type(" ").type("X");
  runProgram(t.state, t.platform);
  std::vector<const Screen*> formScreens;
  for (const Screen& s : t.terminal.shown) {
    if (showsTheMenu(s)) formScreens.push_back(&s);
  }
  // Has to be an ASSERT: with no form screen found, front() below would be called on an empty
  // vector.
  ASSERT_EQ(formScreens.size(), 1u);
  const Screen& s = *formScreens.front();
  const std::string blank(80, ' ');
  // Every place the form screen does not draw is blank.
  for (int row : {1, 3, 14, 16, 23, 24, 25}) EXPECT_EQ(s.rowText(row), blank) << "row " << row;
  // Rows count from 1 but substr counts from 0, so substr(66) is column 67 to the edge. These two
  // rows may have text in columns 3 to 66 only.
  for (int row : {2, 15}) {
    EXPECT_EQ(s.rowText(row).substr(0, 2), "  ") << "row " << row;
    EXPECT_EQ(s.rowText(row).substr(66), blank.substr(66)) << "row " << row;
  }
  for (int row = 17; row <= 22; ++row) EXPECT_EQ(s.rowText(row).substr(61), blank.substr(61)) << "row " << row;
}

// What one key at the form screen starts, told apart by what each command
// leaves behind: the line editor's prompt and a changed label, a save's two
// files, a load's one read, a print job, the check's prompt, or nothing at all.
enum class Started { kChangeLine, kSave, kLoad, kPrint, kCheck, kNothing, kEnd };

bool showsTheCheck(const Screen& screen) { return screen.rowText(18).starts_with("   Check which line (0..9)? "); }

struct CommandKeyCase {
  char key;
  Started started;
};

// GoogleTest finds this by the type's namespace and uses it to name the key in a failure; without
// it the case would be printed as raw bytes.
void PrintTo(const CommandKeyCase& c, std::ostream* out) { *out << "key '" << c.key << "'"; }

class CommandKeys : public ::testing::TestWithParam<CommandKeyCase> {};

TEST_P(CommandKeys, StartTheirCommand) {
  const CommandKeyCase c = GetParam();
  TestPlatform t;
  t.files.files["f.pin"] = "";
  t.terminal.line("jackpot").type(" ").type(std::string(1, c.key));
  // What each command still waits for, then the end; a key that started the
  // wrong command runs out of script or leaves its traces below.
  switch (c.started) {
    case Started::kChangeLine:
      // Answers the label prompt, picks entry 1 of the set menu and gives an empty line at the
      // passcode prompt, so the change runs to its end and the label is kept.
      t.terminal.line("lbl").type("1").line("");
      break;
    case Started::kSave:
    case Started::kLoad:
      t.terminal.line("f");
      break;
    case Started::kCheck:
      t.terminal.type("4").line("1234").type(" ");
      break;
    default:
      break;
  }
  // For kEnd the key under test is itself the X. A second one would never be read, and scriptDone
  // would fail.
  if (c.started != Started::kEnd) t.terminal.type("X");

  // Running out of script is caught and turned into a plain message by the ASSERT below, since it
  // is the likely result of a key that started the wrong command.
  bool ended = false;
  try {
    runProgram(t.state, t.platform);
    ended = true;
  } catch (const ScriptEnded&) {
  }
  ASSERT_TRUE(ended) << "the run did not end through X";
  EXPECT_TRUE(t.terminal.scriptDone());
  // The form screen is drawn before the key and again when its command is over, also for a key
  // that starts nothing; X alone leaves it at one.
  EXPECT_EQ(formScreensShown(t), c.started == Started::kEnd ? 1 : 2);

  bool editorShown = false;
  for (const Screen& s : t.terminal.shown) editorShown |= s.rowText(17).starts_with("Enter Label (6 characters) ");
  // Means something for digit keys only, '7' giving 7, and is used only in the kChangeLine branch.
  const int line = c.key - '0';
  EXPECT_EQ(editorShown, c.started == Started::kChangeLine);
  bool checkShown = false;
  for (const Screen& s : t.terminal.shown) checkShown |= showsTheCheck(s);
  EXPECT_EQ(checkShown, c.started == Started::kCheck);
  if (c.started == Started::kChangeLine) {
    EXPECT_EQ(t.state.LineNo, line);
    // The three letters come back filled up with blanks to the six characters of a label.
    EXPECT_EQ(t.state.form.label(line), "lbl   ");
  }
  using Names = std::vector<std::string>;
  // The order counts: the comparison is with the log of names as they were written, f.pin before
  // f.txt.
  const Names saved = c.started == Started::kSave ? Names{"f.pin", "f.txt"} : Names{};
  EXPECT_EQ(t.files.replaced, saved);
  EXPECT_EQ(t.files.read, c.started == Started::kLoad ? Names{"f.pin"} : Names{});
  EXPECT_EQ(t.printer.jobs.size(), c.started == Started::kPrint ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    FormScreen, CommandKeys,
    ::testing::Values(CommandKeyCase{'0', Started::kChangeLine}, CommandKeyCase{'1', Started::kChangeLine},
                      CommandKeyCase{'2', Started::kChangeLine}, CommandKeyCase{'3', Started::kChangeLine},
                      CommandKeyCase{'4', Started::kChangeLine}, CommandKeyCase{'5', Started::kChangeLine},
                      CommandKeyCase{'6', Started::kChangeLine}, CommandKeyCase{'7', Started::kChangeLine},
                      CommandKeyCase{'8', Started::kChangeLine}, CommandKeyCase{'9', Started::kChangeLine},
                      CommandKeyCase{'s', Started::kSave}, CommandKeyCase{'S', Started::kSave},
                      CommandKeyCase{'l', Started::kLoad}, CommandKeyCase{'L', Started::kLoad},
                      CommandKeyCase{'p', Started::kPrint}, CommandKeyCase{'P', Started::kPrint},
                      CommandKeyCase{'v', Started::kCheck}, CommandKeyCase{'V', Started::kCheck},
                      CommandKeyCase{'x', Started::kNothing}, CommandKeyCase{'?', Started::kNothing},
                      CommandKeyCase{'X', Started::kEnd}),
    [](const auto& p) {
      // Test names must be unique and made of letters, digits and underscores, so s and S become
      // SmallS and CapitalS. A second key besides '?' that is neither letter nor digit would
      // repeat NoCommand and need a name of its own.
      const char key = p.param.key;
      if (key >= '0' && key <= '9') return std::string("Digit") + key;
      if (key >= 'a' && key <= 'z') return std::string("Small") + upperCase(key);
      if (key >= 'A' && key <= 'Z') return std::string("Capital") + key;
      return std::string("NoCommand");
    });

TEST(CommandLoop, BreakAtTheMenuEndsWith255) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").press(Key::Kind::kBreak);
  try {
    runProgram(t.state, t.platform);
    FAIL() << "the break key did not end the run";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, 255);
  }
}

TEST(CommandLoop, TheProgramCarriesOnAfterAFailedPrint) {
  TestPlatform t;
  // The fake gives this answer to every job and logs the job first, so refused jobs are counted in
  // jobs as well.
  t.printer.answer = Refusal{2, "lp: No such file or directory"};
  // The blank after each p leaves the error message; without it the next command key would be
  // spent on that.
  t.terminal.line("jackpot").type(" ").type("p").type(" ").type("P").type(" ").type("X");

  runProgram(t.state, t.platform);
  EXPECT_TRUE(t.terminal.scriptDone());
  EXPECT_EQ(t.printer.jobs.size(), 2u);
  int messages = 0;
  for (const Screen& s : t.terminal.shown) {
    messages += s.rowText(18).substr(3).starts_with("Cannot print: lp: No such file or directory (error 2) ") ? 1 : 0;
  }
  EXPECT_EQ(messages, 2);
}

TEST(CommandLoop, EscapeAtADialogueLeavesTheFormTheScreenAndTheFilesAsTheyWere) {
  const auto escape = [](testing::ScriptedTerminal& script) { script.press(Key::Kind::kEscape); };
  struct Case {
    const char* where;
    std::function<void(testing::ScriptedTerminal&)> keys;
  };
  // Each case stops at a different depth of a dialogue, with something already typed. In the set
  // menu and passcode cases the label has been entered with Return, so an equal form screen
  // afterwards shows that even a finished step is dropped.
  for (const Case& c : std::vector<Case>{
           {"label prompt", [&](auto& script) { escape(script.type("3").type("bank")); }},
           {"set menu", [&](auto& script) { escape(script.type("3").line("bank").type("8")); }},
           {"passcode prompt", [&](auto& script) { escape(script.type("3").line("bank").type("1").type("12")); }},
           {"save prompt", [&](auto& script) { escape(script.type("s").type("bank")); }},
           {"load prompt", [&](auto& script) { escape(script.type("L").type("bank")); }},
           {"check's line prompt", [&](auto& script) { escape(script.type("V").type("a")); }},
           {"check's passcode prompt", [&](auto& script) { escape(script.type("v").type("3").type("12")); }},
       }) {
    // A fresh platform for each case keeps the logs and the count of draws from adding up across
    // cases.
    TestPlatform t;
    t.files.listing = {"bank.pin"};
    t.files.files["bank.pin"] = std::string(340, 'z');
    t.terminal.line("jackpot").type(" ");
    c.keys(t.terminal);
    t.terminal.type("X");
    runProgram(t.state, t.platform);
    EXPECT_TRUE(t.terminal.scriptDone()) << c.where;

    std::vector<Screen> formScreens;
    for (const Screen& s : t.terminal.shown) {
      if (showsTheMenu(s)) formScreens.push_back(s);
    }
    ASSERT_EQ(formScreens.size(), 2u) << c.where;
    EXPECT_EQ(formScreens[1], formScreens[0]) << c.where;
    EXPECT_TRUE(t.files.replaced.empty()) << c.where;
    EXPECT_TRUE(t.files.read.empty()) << c.where;
    // A completed change draws 26 more, so the count also shows that escape at the passcode prompt
    // comes before any cell is redrawn.
    EXPECT_EQ(t.random.bounds.size(), 261u) << c.where << ": only the new form drew";
  }
}

TEST(CommandLoop, ACheckedLineLeavesTheFormAndItsScreenAsTheyWere) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ");
  // A passcode placed, then checked right and wrong.
  t.terminal.type("3").line("bank").type("1").line("4711");
  t.terminal.type("V").type("3").line("4711").type(" ");
  t.terminal.type("v").type("3").line("4712").type(" ").type("X");
  runProgram(t.state, t.platform);
  EXPECT_TRUE(t.terminal.scriptDone());

  std::vector<Screen> formScreens;
  std::vector<std::string> answers;
  for (const Screen& s : t.terminal.shown) {
    if (showsTheMenu(s)) formScreens.push_back(s);
    // The check is on the screen before its answer is, so both rows are tested. Columns past 61
    // are cut off to match the padded texts below.
    if (showsTheCheck(s) && s.rowText(22).starts_with("   Line")) answers.push_back(s.rowText(22).substr(0, 61));
  }
  ASSERT_EQ(formScreens.size(), 4u);
  // The four form screens are the new form, the form after the change, and one after each check.
  // Number 1 is the yardstick, as the change rightly altered number 0.
  EXPECT_EQ(formScreens[2], formScreens[1]);
  EXPECT_EQ(formScreens[3], formScreens[1]);
  EXPECT_EQ(answers, (std::vector<std::string>{padded("   Line 3 holds this passcode."),
                                               padded("   Line 3 does not hold this passcode.")}));
  EXPECT_EQ(t.random.bounds.size(), 261u + 26u) << "only the new form and the change drew";
}

bool showsTheLock(const Screen& screen) { return screen.rowText(12).starts_with("           The screen is locked."); }

TEST(CommandLoop, AFormScreenLeftAloneLocksUntilTheCodeWordIsTyped) {
  TestPlatform t;
  t.state.lockAfter = std::chrono::minutes(2);
  t.terminal.line("jackpot").type(" ");
  t.terminal.type("3").line("bank").type("1").line("4711");
  // Left alone twice; the second time, after a wrong code word.
  t.terminal.idle().line("jackpot");
  t.terminal.idle().line("pitchfork").line("Jackpot").type("X");
  runProgram(t.state, t.platform);
  EXPECT_TRUE(t.terminal.scriptDone());

  std::vector<Screen> formScreens;
  int lockScreens = 0;
  for (const Screen& s : t.terminal.shown) {
    if (showsTheMenu(s)) formScreens.push_back(s);
    lockScreens += showsTheLock(s) ? 1 : 0;
  }
  // Return counts as a key: seven letters and Return make 8, the nine letters of pitchfork make
  // 10. "Jackpot" opens the lock too, so case does not matter.
  EXPECT_EQ(lockScreens, 8 + 10 + 8);  // a screen before each key of the three code words
  // The form screen after each lock is the one the lock took away.
  ASSERT_EQ(formScreens.size(), 4u);
  EXPECT_EQ(formScreens[2], formScreens[1]);
  EXPECT_EQ(formScreens[3], formScreens[1]);
  // One wrong code word, one pause; the clock only logs it, so the test does not wait.
  EXPECT_EQ(t.clock.pauses.size(), 1u);
  // Every wait at the confirmation and at the form screen had the time limit
  // (one and four), and no other wait had one.
  EXPECT_EQ(t.terminal.limits, std::vector<std::chrono::milliseconds>(5, std::chrono::minutes(2)));
}

// The confirmation shows the code word itself: left alone, it locks as the
// form screen does, and comes back once the code word is typed.
TEST(CommandLoop, TheCodeWordsConfirmationLeftAloneLocksToo) {
  TestPlatform t;
  t.state.lockAfter = std::chrono::minutes(2);
  t.terminal.line("jackpot").idle().line("jackpot").type(" ").type("X");
  runProgram(t.state, t.platform);
  EXPECT_TRUE(t.terminal.scriptDone());

  const auto confirms = [](const Screen& s) { return s.rowText(18).find("JACKPOT") != std::string::npos; };
  std::vector<std::size_t> confirmations, locks;
  // Positions are kept instead of screens, because the order of confirmation and lock is part of
  // what is checked.
  for (std::size_t i = 0; i < t.terminal.shown.size(); ++i) {
    if (confirms(t.terminal.shown[i])) confirmations.push_back(i);
    if (showsTheLock(t.terminal.shown[i])) locks.push_back(i);
  }
  ASSERT_EQ(confirmations.size(), 2u) << "the confirmation before the lock and once it is unlocked";
  ASSERT_EQ(locks.size(), 8u) << "a lock screen before each key of the code word";
  EXPECT_LT(confirmations[0], locks.front());
  EXPECT_GT(confirmations[1], locks.back());
  EXPECT_EQ(t.terminal.shown[confirmations[1]], t.terminal.shown[confirmations[0]]);
  // No row of a lock screen may show the code word, or the lock would give away what opens it.
  for (const std::size_t i : locks) {
    for (int row = 1; row <= Screen::kRows; ++row) {
      EXPECT_EQ(t.terminal.shown[i].rowText(row).find("JACKPOT"), std::string::npos) << "row " << row;
    }
  }
  EXPECT_EQ(formScreensShown(t), 1);
}

TEST(CommandLoop, WithoutALockTimeTheFormScreenWaitsForEver) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").idle().idle().type("X");
  runProgram(t.state, t.platform);
  // An empty list means that no wait was given a time limit. The two idle() steps then pass
  // without a lock and without a redraw.
  EXPECT_TRUE(t.terminal.limits.empty());
  EXPECT_EQ(formScreensShown(t), 1);
  for (const Screen& s : t.terminal.shown) EXPECT_FALSE(showsTheLock(s));
}

TEST(CommandLoop, EscapeElsewhereIsAKeyThatTypesNothing) {
  TestPlatform t;
  // At the code word prompt, on the confirmation screen, at the form screen.
  t.terminal.type("jack").press(Key::Kind::kEscape).line("pot").press(Key::Kind::kEscape);
  t.terminal.press(Key::Kind::kEscape).type("X");
  runProgram(t.state, t.platform);
  EXPECT_EQ(t.state.CodeWord, "JACKPOT");
  // The escape at the form screen starts nothing but has it drawn again, hence two.
  EXPECT_EQ(formScreensShown(t), 2);
  EXPECT_TRUE(t.terminal.scriptDone());
}

}  // namespace
}  // namespace veradozi
