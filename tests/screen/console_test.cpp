/*
 * Runs a Console on a ScriptedTerminal and checks what its reads return, what they echo and how a
 * run ends. A test queues the keys first, then calls a read, which takes them in order, and
 * compares the result with the console's screen and with what the terminal recorded. The console
 * shows its screen before it waits for a key, so the recorded screens also tell how often it
 * waited. Break, a signal and a failed terminal leave a read as a StopProgram exception, whose
 * fields the tests catch and inspect.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/scripted_terminal.h"

namespace veradozi {
namespace {

using testing::ScriptedTerminal;

// The terminal is declared before the console because the console is built on it: members are made
// in this order and destroyed in reverse, so the terminal outlives its user.
struct ConsoleFixture : ::testing::Test {
  ScriptedTerminal terminal;
  Console console{terminal};
};

// The keys are a function and not a list because the cases are built before any test has a
// terminal; the test body runs it on its own fresh one.
struct LineCase {
  const char* name;
  std::function<void(ScriptedTerminal&)> keys;
  std::size_t maxLength;
  std::string result;
};

// GoogleTest finds this by its name and argument type, and prints a failing case by its name
// instead of as raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// Adds just the parameter interface, since the fixture already derives from Test; TestWithParam
// would bring in a second Test base.
class ReadLine : public ConsoleFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLine, GivesTheTypedLine) {
  GetParam().keys(terminal);
  EXPECT_EQ(console.readLine(GetParam().maxLength), GetParam().result);
  EXPECT_TRUE(terminal.scriptDone());
}

// Two limits meet here: the caller's maxLength and the 126 characters a line holds however large
// maxLength is. GoogleTest makes the case names part of the test names, so they may hold letters
// and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Console, ReadLine,
    ::testing::Values(
        LineCase{"EnterAlone", [](ScriptedTerminal& script) { script.line(""); }, 255, ""},
        LineCase{"CutToMaxLength", [](ScriptedTerminal& script) { script.line("password"); }, 6, "passwo"},
        LineCase{"ShortLineKept", [](ScriptedTerminal& script) { script.line("pin"); }, 6, "pin"},
        LineCase{"HoldsAtMost126", [](ScriptedTerminal& script) { script.line(std::string(130, 'k')); }, 255,
                 std::string(126, 'k')},
        LineCase{"BackspaceDeletesTheLast",
                 [](ScriptedTerminal& script) {
                   // The two Backspaces take away "d" and then "c", so "x" follows "ab".
                   script.type("abcd").press(Key::Kind::kBackspace).press(Key::Kind::kBackspace).line("x");
                 },
                 255, "abx"},
        LineCase{"BackspaceOnEmptyLineDoesNothing",
                 [](ScriptedTerminal& script) { script.press(Key::Kind::kBackspace).line("ok"); }, 255, "ok"},
        LineCase{"BackspaceMakesRoomAtTheLimit",
                 [](ScriptedTerminal& script) {
                   // The "b" finds the line full and is dropped, not kept for later: Backspace
                   // then takes the last "a", leaving 125, and "c" fills the place.
                   script.type(std::string(126, 'a')).type("b").press(Key::Kind::kBackspace).line("c");
                 },
                 255, std::string(125, 'a') + "c"},
        LineCase{"ControlCodesAndOtherKeysTypeNothing",
                 [](ScriptedTerminal& script) { script.type("a\x1b\x01").press(Key::Kind::kOther).line("b"); }, 255,
                 "ab"},
        LineCase{"EscapeTypesNothing",
                 [](ScriptedTerminal& script) { script.type("a").press(Key::Kind::kEscape).line("b"); }, 255, "ab"},
        LineCase{"HighBytesEnter", [](ScriptedTerminal& script) { script.line("\x80\xff"); }, 255, "\x80\xff"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConsoleFixture, ReadLineEchoesAtTheCursorAndEndsOnTheNextRow) {
  console.moveCursor(31, 18);
  terminal.line("jackpot");
  console.readLine(255);
  // Columns count from 1 and the text from index 0, so column 31 is index 30. The space after the
  // word shows that Enter echoes nothing there.
  EXPECT_EQ(console.screen().rowText(18).substr(30, 8), "jackpot ");
  EXPECT_EQ(console.screen().column(), 1);
  EXPECT_EQ(console.screen().row(), 19);
}

TEST_F(ConsoleFixture, ReadLineEndsBelowAWrappedEcho) {
  // From column 31, 50 characters fill row 18 exactly; the 51st wraps.
  console.moveCursor(31, 18);
  terminal.line(std::string(50, 'q'));
  console.readLine(255);
  // The fiftieth character lands in column 80 and moves the cursor on to row 19 at once. Enter
  // then goes one row further, which leaves row 19 blank and the cursor on row 20.
  EXPECT_EQ(console.screen().rowText(19), std::string(80, ' '));
  EXPECT_EQ(console.screen().row(), 20);

  console.moveCursor(31, 18);
  terminal.line(std::string(51, 'r'));
  console.readLine(255);
  EXPECT_EQ(console.screen().rowText(19).substr(0, 2), "r ");
  // The wrapped character stands on row 19, so Enter ends on row 20 here too.
  EXPECT_EQ(console.screen().row(), 20);
}

TEST_F(ConsoleFixture, BackspaceErasesTheEchoAcrossTheWrap) {
  console.moveCursor(79, 10);
  // The "a" and "b" take columns 79 and 80 of row 10 and "c" column 1 of row 11, so the second
  // Backspace has to go back up a row to erase "b".
  terminal.type("abc").press(Key::Kind::kBackspace).press(Key::Kind::kBackspace).line("");
  EXPECT_EQ(console.readLine(255), "a");
  EXPECT_EQ(console.screen().rowText(10).substr(78), "a ");
  EXPECT_EQ(console.screen().rowText(11).substr(0, 1), " ");
}

TEST_F(ConsoleFixture, BackspaceErasesTheEchoAfterTheScreenScrolled) {
  // From column 78 of the last row the third character fills the row and the
  // screen scrolls: the first three echoes now stand one row higher.
  console.moveCursor(78, 25);
  // After the scroll "abc" stands in columns 78 to 80 of row 24 and "d" alone in column 1 of row
  // 25. The three Backspaces therefore cross from row 25 up to row 24.
  terminal.type("abcd");
  for (int i = 0; i < 3; ++i) terminal.press(Key::Kind::kBackspace);
  terminal.line("z");
  EXPECT_EQ(console.readLine(255), "az");
  EXPECT_EQ(console.screen().scrollCount(), 1u);
  // Each Backspace took away its own echo, so "z" stands where "b" stood.
  EXPECT_EQ(console.screen().rowText(24).substr(77), "az ");
  EXPECT_EQ(console.screen().rowText(25), std::string(80, ' '));
}

// Backspace is a character of its own, 8, not a key that types nothing: a
// caller that builds a line from single keys takes back a character by it.
TEST_F(ConsoleFixture, ReadKeyGivesOneCharacterWithoutEcho) {
  terminal.type("q").press(Key::Kind::kEnter).press(Key::Kind::kOther);
  terminal.press(Key::Kind::kBackspace).press(Key::Kind::kBackspace);
  // A copy, so that the comparison at the end can show that none of the five keys changed the
  // screen.
  Screen before = console.screen();
  EXPECT_EQ(console.readKey(), 'q');
  EXPECT_EQ(console.readKey(), '\r');
  EXPECT_EQ(console.readKey(), Console::kNoCharacter);
  EXPECT_EQ(console.readKey(), '\b');
  EXPECT_EQ(console.readCancellableKey(), '\b');
  EXPECT_EQ(console.screen(), before);
}

TEST_F(ConsoleFixture, EscapeIsAKeyThatTypesNothingForReadKey) {
  terminal.press(Key::Kind::kEscape).type("e");
  // The plain read gives the same answer for Escape as for other keys that type nothing, so its
  // caller cannot tell a cancel from them.
  EXPECT_EQ(console.readKey(), Console::kNoCharacter);
  EXPECT_EQ(console.readKey(), 'e');
}

TEST_F(ConsoleFixture, EscapeCancelsALineWhereTheCallerAllowsIt) {
  console.moveCursor(20, 22);
  // Three letters, the other key and Escape are the five keys taken; line("k") stays queued. The
  // cursor starts in column 20, and three echoes bring it to 23.
  terminal.type("ban").press(Key::Kind::kOther).press(Key::Kind::kEscape).line("k");
  EXPECT_EQ(console.readCancellableLine(255), std::nullopt);
  // The keys after Escape are left for the next read; the echo stays for
  // the caller, and the cursor where the typing stopped.
  EXPECT_EQ(terminal.keysTaken, 5);
  EXPECT_EQ(console.screen().rowText(22).substr(19, 4), "ban ");
  EXPECT_EQ(console.screen().column(), 23);
  // The result is "k" and not "bank": the letters typed before the cancel are gone from the line,
  // though their echo remains on the screen.
  EXPECT_EQ(console.readCancellableLine(255), "k");
  EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(ConsoleFixture, CancellableLineEndsAsAnyLineOnEnter) {
  console.moveCursor(18, 18);
  terminal.type("abc").press(Key::Kind::kBackspace).line("d");
  // The cut to maxLength comes when the line ends, not while it is typed: "abc" loses "c", gains
  // "d" and is then cut from "abd" to "ab". Cutting at each key would have given "ad".
  EXPECT_EQ(console.readCancellableLine(2), "ab");
  EXPECT_EQ(console.screen().row(), 19);
  EXPECT_EQ(console.screen().column(), 1);
}

TEST_F(ConsoleFixture, EscapeCancelsAKeyWhereTheCallerAllowsIt) {
  terminal.type("7").press(Key::Kind::kOther).press(Key::Kind::kEnter).press(Key::Kind::kEscape);
  EXPECT_EQ(console.readCancellableKey(), '7');
  EXPECT_EQ(console.readCancellableKey(), Console::kNoCharacter);
  EXPECT_EQ(console.readCancellableKey(), '\r');
  // The empty optional stands for Escape alone; the other key above gave kNoCharacter, which is a
  // value.
  EXPECT_EQ(console.readCancellableKey(), std::nullopt);
}

TEST_F(ConsoleFixture, KeyPressedKeepsTheKeyForReadKey) {
  // keyPressed waits until a key comes, so its answer is always yes; what
  // can go wrong is the key it waited for.
  terminal.type("78");
  console.keyPressed();
  console.keyPressed();  // the same key still waits: no second wait
  // The first call already took the "7" from the terminal and the console holds it, so the count
  // is 1 before any read has returned it.
  EXPECT_EQ(terminal.keysTaken, 1);
  EXPECT_EQ(terminal.shown.size(), 1u) << "one wait, with the screen shown before it";
  EXPECT_EQ(console.readKey(), '7');
  EXPECT_EQ(terminal.shown.size(), 1u) << "the key kept was waited for on this very screen";
  // The key held comes out before the console asks the terminal again, so the typing order is
  // kept.
  EXPECT_EQ(console.readKey(), '8');
}

TEST_F(ConsoleFixture, KeyPressedWithinGivesFalseWhenTheTimePassesWithNoKey) {
  // The idle step answers the first wait with no key and the "7" answers the second.
  terminal.idle().type("7");
  EXPECT_FALSE(console.keyPressedWithin(std::chrono::seconds(3)));
  EXPECT_TRUE(console.keyPressedWithin(std::chrono::seconds(4)));
  EXPECT_TRUE(console.keyPressedWithin(std::chrono::seconds(5)));  // the key held: no wait
  EXPECT_EQ(console.readKey(), '7');
  // The 5 seconds are missing from the list because a key already held is answered without asking
  // the terminal.
  EXPECT_EQ(terminal.limits,
            (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3), std::chrono::seconds(4)}));
  EXPECT_EQ(terminal.shown.size(), 2u);  // shown before each wait
}

TEST_F(ConsoleFixture, OutputIsShownBeforeEveryWait) {
  console.writeText("before the key");
  terminal.type("k");
  console.readKey();
  // One screen for one write and one read: writing text does not present it, the wait for a key
  // does.
  ASSERT_EQ(terminal.shown.size(), 1u);
  EXPECT_EQ(terminal.shown[0].rowText(1).substr(0, 14), "before the key");
}

// Records, at every present, which rows the screen names as changed.
class ChangeRecordingTerminal final : public Terminal {
 public:
  explicit ChangeRecordingTerminal(std::vector<Key> keys) : keys_(std::move(keys)) {}
  std::optional<Refusal> present(const Screen& screen) override {
    // The mask is noted during the present itself, because by the next one it tells of later
    // writes.
    changes.push_back(screen.changedRows());
    return std::nullopt;
  }
  // Running past the last key throws out_of_range, so a read that asks for too many keys fails the
  // test.
  Key nextKey() override { return keys_.at(next_++); }
  std::vector<std::uint32_t> changes;

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

TEST(ConsolePresent, EachPresentNamesTheRowsWrittenSinceThePresentBefore) {
  // Five keys make five presents, one before each key is taken. Enter shows up in none of the
  // masks: it moves the cursor to row 10 but writes nothing.
  ChangeRecordingTerminal terminal({Key::character('a'), Key::of(Key::Kind::kBackspace), Key::of(Key::Kind::kOther),
                                    Key::of(Key::Kind::kEnter), Key::character('k')});
  Console console{terminal};
  console.moveCursor(1, 9);
  console.readLine(10);
  console.moveCursor(1, 20);
  console.writeText("x");
  console.readKey();
  // Row n is bit n - 1, so row 9 is 1 shifted left by 8, or 256.
  const std::uint32_t row9 = 1u << 8;
  // The new screen whole, then the echo's row, the Backspace's row, nothing
  // for a key that types nothing, and row 20 before the key.
  EXPECT_EQ(terminal.changes, (std::vector<std::uint32_t>{Screen::kAllRows, row9, row9, 0, 1u << 19}));
}

TEST_F(ConsoleFixture, BreakEchoesCaretCAndEndsWith255) {
  console.moveCursor(31, 18);
  terminal.type("ab").press(Key::Kind::kBreak);
  try {
    console.readLine(255);
    FAIL() << "the break key did not end the run";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, 255);
  }
  // The exception leaves the screen readable. The break mark follows the letters in columns 33 and
  // 34, and the cursor goes on to the next row as after Enter.
  EXPECT_EQ(console.screen().rowText(18).substr(30, 5), "ab^C ");
  EXPECT_EQ(console.screen().row(), 19);
}

TEST_F(ConsoleFixture, SignalEndsTheRunBySignal) {
  terminal.press(Key::Kind::kSignal, 15);
  try {
    console.readKey();
    FAIL() << "the signal did not end the run";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.signal, 15);
    // A signal is no runtime error, so there is no report to print.
    EXPECT_TRUE(stop.report.empty());
  }
}

TEST_F(ConsoleFixture, FailedTerminalOutputStopsWithReport) {
  terminal.presentError = 5;
  // A key is waiting, so nothing but the refused output can stop this read.
  terminal.type("k");
  try {
    console.readKey();
    FAIL() << "the failed output did not stop the run";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, 5);
    // The first 21 characters end just after "at "; the place that follows is left out of the
    // comparison.
    EXPECT_EQ(stop.report.substr(0, 21), "Runtime error 005 at ");
  }
}

// A write the terminal refuses ends the run exactly as a terminal that has
// hung up does: same code, same report, from the same place.
TEST(ConsoleFailedWrite, StopsExactlyAsAHungUpTerminalDoes) {
  // Both terminals go through the same lines, so the place named in the two reports can be
  // compared. The exception is returned as a copy, which outlives the catch block.
  auto stopAt = [](ScriptedTerminal& terminal) {
    Console console{terminal};
    try {
      console.writeText("Codeword:  ");
      (void)console.readKey();
    } catch (const StopProgram& stop) {
      return stop;
    }
    // FAIL would return without a value, which a function with a result does not allow.
    ADD_FAILURE() << "the run went on";
    return StopProgram{};
  };
  for (int error : {EIO, EPIPE, ENOSPC}) {
    SCOPED_TRACE(std::strerror(error));
    ScriptedTerminal refusing;
    refusing.presentError = error;
    refusing.type("k");
    ScriptedTerminal hungUp;
    // Here the output is accepted and it is the key read that fails, with the same error number.
    hungUp.press(Key::Kind::kFailed, error);
    StopProgram written = stopAt(refusing);
    StopProgram lost = stopAt(hungUp);
    EXPECT_EQ(written.exitCode, error);
    EXPECT_EQ(written.signal, 0);
    // The code is padded to three digits and these errors are below 100: EPIPE, 32 on Linux, reads
    // 032.
    EXPECT_TRUE(written.report.starts_with("Runtime error 0")) << written.report;
    EXPECT_EQ(written.exitCode, lost.exitCode);
    EXPECT_EQ(written.report, lost.report);
  }
}

TEST_F(ConsoleFixture, LostTerminalStopsWithReport) {
  // The same end must come out of a line read as out of the single key read above.
  terminal.press(Key::Kind::kFailed, 5);
  try {
    console.readLine(255);
    FAIL() << "the lost terminal did not stop the run";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, 5);
  }
}

}  // namespace
}  // namespace veradozi
