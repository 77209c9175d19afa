#include "form/lock_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::Place;
using testing::screenWith;
using testing::TestPlatform;

const std::string kWrong = "That is not the code word. Wrong tries: ";

// A run with its code word and a screen full of '#', the cursor somewhere
// in it, as the form screen would leave it.
struct Lock {
  TestPlatform t;
  Screen before;
  Lock() {
    t.state.CodeWord = "JACKPOT";
    t.console.moveCursor(1, 1);
    t.console.writeText(std::string(Screen::kColumns * Screen::kRows - 1, '#'));
    t.console.moveCursor(7, 17);
    before = t.screen();
  }
  void run() {
    lockScreen(t.state, t.platform);
    EXPECT_TRUE(t.terminal.scriptDone());
  }
};

std::vector<std::string> lockScreenWith(const std::string& message) {
  std::vector<Place> places = {{12, 12, "The screen is locked."},
                               {12, 14, "Type the code word and press Enter; nothing of it is shown."},
                               {20, 18, "Codeword:"}};
  if (!message.empty()) places.push_back({15, 20, message});
  return screenWith(places);
}

TEST(LockScreen, TheRightCodeWordBringsTheScreenBackAsItWas) {
  for (const std::string& typed : {std::string("JACKPOT"), std::string("jackpot"), std::string("JackPot")}) {
    Lock l;
    l.t.terminal.line(typed);
    l.run();
    EXPECT_EQ(l.t.screen(), l.before) << typed;
    EXPECT_TRUE(l.t.clock.pauses.empty()) << typed;
    // Nothing but the lock screen while it waited, the cursor after the prompt.
    ASSERT_FALSE(l.t.terminal.shown.empty());
    for (const Screen& shown : l.t.terminal.shown) {
      expectScreen(shown, lockScreenWith(""));
      EXPECT_EQ(shown.column(), 31);
      EXPECT_EQ(shown.row(), 18);
    }
  }
}

TEST(LockScreen, AWrongCodeWordIsRefusedAfterAPauseWithTheCountOfTries) {
  Lock l;
  // Wrong words: another, one letter short, one letter more, one with a
  // space, an empty line; then the right one, mended with Backspace.
  l.t.terminal.line("JACKPOX").line("JACKPO").line("JACKPOTS").line("JACK POT").line("");
  l.t.terminal.type("JACKPOX").press(Key::Kind::kBackspace).press(Key::Kind::kEscape).line("T");
  l.run();
  EXPECT_EQ(l.t.screen(), l.before);
  EXPECT_EQ(l.t.clock.pauses, std::vector<std::chrono::milliseconds>(5, std::chrono::seconds(1)));

  // The count shows from the prompt after each refusal on, and nothing that
  // was typed ever does.
  int tries = 0;
  std::size_t keys = 0;
  const std::vector<std::size_t> wordLengths = {7, 6, 8, 8, 0, 10};
  for (std::size_t word = 0; word < wordLengths.size(); ++word) {
    const std::vector<std::string> expected = lockScreenWith(tries == 0 ? "" : kWrong + std::to_string(tries));
    for (std::size_t key = 0; key <= wordLengths[word]; ++key) {
      ASSERT_LT(keys, l.t.terminal.shown.size());
      expectScreen(l.t.terminal.shown[keys++], expected);
    }
    ++tries;
  }
  EXPECT_EQ(keys, l.t.terminal.shown.size());
}

TEST(LockScreen, TheBreakKeyStillEndsTheRun) {
  Lock l;
  l.t.terminal.type("JACK").press(Key::Kind::kBreak);
  try {
    lockScreen(l.t.state, l.t.platform);
    FAIL() << "the break key did not end the run";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, 255);
  }
  EXPECT_EQ(l.t.screen().rowText(18).find("JACK"), std::string::npos);
}

}  // namespace
}  // namespace veradozi
