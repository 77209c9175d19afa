#include "shell/program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::ScriptEnded;
using testing::TestPlatform;

bool showsTheMenu(const Screen& screen) { return screen.rowText(22).substr(0, 16) == "      X to exit."; }

int formScreensShown(const TestPlatform& t) {
  int count = 0;
  for (const Screen& s : t.terminal.shown) count += showsTheMenu(s) ? 1 : 0;
  return count;
}

TEST(CommandLoop, UpperCaseXClearsTheScreenAndEndsWithZero) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("X");
  EXPECT_EQ(runProgram(t.state, t.platform), 0);
  EXPECT_TRUE(t.terminal.scriptDone());
  EXPECT_EQ(t.screen(), Screen());  // blank, cursor at (1, 1)
  EXPECT_EQ(formScreensShown(t), 1);
}

TEST(CommandLoop, OtherKeysRedrawTheFormScreen) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("x?\r\x1b").type("X");
  EXPECT_EQ(runProgram(t.state, t.platform), 0);
  EXPECT_EQ(formScreensShown(t), 5);
  // Nothing changed between the drawings.
  const Screen* first = nullptr;
  for (const Screen& s : t.terminal.shown) {
    if (!showsTheMenu(s)) continue;
    if (first == nullptr) first = &s;
    EXPECT_EQ(s, *first);
  }
}

TEST(CommandLoop, XOnTheConfirmationScreenDoesNotEndTheProgram) {
  TestPlatform t;
  t.terminal.line("jackpot").type("X");
  EXPECT_THROW(runProgram(t.state, t.platform), ScriptEnded);
  EXPECT_EQ(formScreensShown(t), 1);
  EXPECT_EQ(t.state.choiceKey, ' ');
}

TEST(CommandLoop, SeedsOnceBeforeTheFormIsMade) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("X");
  runProgram(t.state, t.platform);
  EXPECT_EQ(t.random.seeds, 1);
  EXPECT_EQ(t.random.bounds.size(), 261u);
  EXPECT_EQ(t.state.CodeWord, "JACKPOT");
}

TEST(CommandLoop, FormScreenStartsFromACleanScreen) {
  TestPlatform t;
  t.terminal.line("jackpot").type(" ").type("X");
  runProgram(t.state, t.platform);
  for (const Screen& s : t.terminal.shown) {
    if (!showsTheMenu(s)) continue;
    // Nothing of the confirmation screen is left.
    EXPECT_EQ(s.rowText(23), std::string(80, ' '));
    EXPECT_EQ(s.rowText(1), std::string(80, ' '));
    EXPECT_EQ(s.rowText(18).find("Remember"), std::string::npos);
  }
}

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
  t.printer.answer = PrintResult{false, "lp: No such file or directory (error 2)"};
  t.terminal.line("jackpot").type(" ").type("p").type(" ").type("P").type(" ").type("X");

  EXPECT_EQ(runProgram(t.state, t.platform), 0);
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
  for (const Case& c : std::vector<Case>{
           {"label prompt", [&](auto& script) { escape(script.type("3").type("bank")); }},
           {"set menu", [&](auto& script) { escape(script.type("3").line("bank").type("8")); }},
           {"passcode prompt", [&](auto& script) { escape(script.type("3").line("bank").type("1").type("12")); }},
           {"save prompt", [&](auto& script) { escape(script.type("s").type("bank")); }},
           {"load prompt", [&](auto& script) { escape(script.type("L").type("bank")); }},
       }) {
    TestPlatform t;
    t.files.listing = {"bank.pin"};
    t.files.files["bank.pin"] = std::string(340, 'z');
    t.terminal.line("jackpot").type(" ");
    c.keys(t.terminal);
    t.terminal.type("X");
    EXPECT_EQ(runProgram(t.state, t.platform), 0) << c.where;
    EXPECT_TRUE(t.terminal.scriptDone()) << c.where;

    std::vector<Screen> formScreens;
    for (const Screen& s : t.terminal.shown) {
      if (showsTheMenu(s)) formScreens.push_back(s);
    }
    ASSERT_EQ(formScreens.size(), 2u) << c.where;
    EXPECT_EQ(formScreens[1], formScreens[0]) << c.where;
    EXPECT_TRUE(t.files.replaced.empty()) << c.where;
    EXPECT_TRUE(t.files.read.empty()) << c.where;
    EXPECT_EQ(t.random.bounds.size(), 261u) << c.where << ": only the new form drew";
  }
}

TEST(CommandLoop, EscapeElsewhereIsAKeyThatTypesNothing) {
  TestPlatform t;
  // At the code word prompt, on the confirmation screen, at the form screen.
  t.terminal.type("jack").press(Key::Kind::kEscape).line("pot").press(Key::Kind::kEscape);
  t.terminal.press(Key::Kind::kEscape).type("X");
  EXPECT_EQ(runProgram(t.state, t.platform), 0);
  EXPECT_EQ(t.state.CodeWord, "JACKPOT");
  EXPECT_EQ(formScreensShown(t), 2);
  EXPECT_TRUE(t.terminal.scriptDone());
}

}  // namespace
}  // namespace veradozi
