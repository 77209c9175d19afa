// Any byte string as the keys of a whole run, with files and a printer in
// memory: the run ends only through its own ends (the program returns after
// X, or stops with its report, the break key or a signal) or by waiting for
// a key the script does not hold. A crash, a hang, a sanitizer report or any
// other way out is a fault.
//
// And the run always answers: where the keys leave it waiting, the same
// keys and then the break key end it with 255, and the same keys and then
// Escape, Escape and X end it with 0, unless the code word screen is still
// up: it cannot be cancelled, and takes the X as a character of the word.
// Nor can the lock screen: there the code word goes first.
//
// The first byte sets the surroundings: bit 0 makes the printer refuse every
// job, bit 1 locks the form screen after a minute without a key. Each further
// byte is one key:
//   13, 10  Enter          8, 127  Backspace     3  the break key
//   27      Escape         0  a key that types nothing (an arrow, a function key)
//   28      a request to end (terminate)         29  the terminal gone
//   30      a long time without a key
//   any other byte, the character of that byte.
//
// Whatever the keys, the lock screen shows nothing but its own lines, and
// nothing typed at the check's passcode prompt is shown.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "form/code_word.h"
#include "fuzz_check.h"
#include "platform/file_system.h"
#include "shell/program.h"
#include "support/test_platform.h"

namespace {

using veradozi::Key;
using veradozi::testing::ScriptEnded;
using veradozi::testing::TestPlatform;

constexpr char kFormFile[] =
    "12345678901234567890123456pin   \r\n23456789012345678901234567bank  \r\n"
    "34567890123456789012345678faxcod\r\n45678901234567890123456789house \r\n"
    "56789012345678901234567890boxkey\r\n67890123456789012345678901button\r\n"
    "78901234567890123456789012plug  \r\n89012345678901234567890123pinbox\r\n"
    "90123456789012345678901234driver\r\n01234567890123456789012345key   \r\n";

void setUp(TestPlatform& t, std::uint8_t settings) {
  t.files.files["bank.pin"] = kFormFile;
  t.files.files["odd.pin"] = std::string("\x1a\r\n\x00\xff", 5);
  t.files.listing = {"bank.pin", "odd.pin", "a-name-longer-than-its-slot.pin", "\x1b[2J.pin", "ro.pin"};
  for (int i = 0; i < 40; ++i) t.files.listing.push_back("f" + std::to_string(i) + ".pin");
  t.files.refusals["ro.pin"] = veradozi::describeSystemError(EACCES);
  t.files.refusals["x.txt"] = veradozi::describeSystemError(ENOSPC);
  if (settings & 1) t.printer.answer = veradozi::Refusal{152, "lp: not ready"};
  if (settings & 2) t.state.lockAfter = std::chrono::minutes(1);
  // Draws that depend on the draw's number, always below the bound.
  t.random = veradozi::testing::FixedRandom(
      [](std::size_t i, std::uint16_t n) { return static_cast<std::uint16_t>((i * 7919u + 13u) % n); });
}

void script(TestPlatform& t, const std::uint8_t* keys, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // clang-format off
    switch (keys[i]) {
      case 13:
      case 10: t.terminal.press(Key::Kind::kEnter); break;
      case 8:
      case 127: t.terminal.press(Key::Kind::kBackspace); break;
      case 3: t.terminal.press(Key::Kind::kBreak); break;
      case 27: t.terminal.press(Key::Kind::kEscape); break;
      case 0: t.terminal.press(Key::Kind::kOther); break;
      case 28: t.terminal.press(Key::Kind::kSignal, SIGTERM); break;
      case 29: t.terminal.press(Key::Kind::kFailed, EIO); break;
      case 30: t.terminal.idle(); break;
      default: t.terminal.type(std::string(1, static_cast<char>(keys[i]))); break;
        // clang-format on
    }
  }
}

bool isReport(const std::string& report) { return report.rfind("Runtime error ", 0) == 0; }

// Whether `row` holds nothing from `column` on but the break key's echo.
bool blankFrom(const std::string& row, std::size_t column) {
  std::string rest = row.substr(column - 1);
  if (rest.starts_with("^C")) rest.erase(0, 2);
  return rest.find_first_not_of(' ') == std::string::npos;
}

bool isLockScreen(const veradozi::Screen& screen) {
  return screen.rowText(12).starts_with("           The screen is locked.");
}

// What the lock screen and the check's passcode prompt may show.
void checkShown(const veradozi::Screen& screen) {
  if (isLockScreen(screen)) {
    for (int row = 1; row <= veradozi::Screen::kRows; ++row) {
      if (row != 12 && row != 14 && row != 18 && row != 20) FUZZ_CHECK(blankFrom(screen.rowText(row), 1));
    }
    FUZZ_CHECK(blankFrom(screen.rowText(18), 31));
  }
  if (screen.rowText(20).starts_with("   Passcode (not shown): "))
    FUZZ_CHECK(blankFrom(screen.rowText(20).substr(0, 61), 26));
}

// How a run ended.
struct Outcome {
  enum class End { kReturned, kStopped, kWaiting };
  End end = End::kWaiting;
  int code = 0;
  bool codeWordTaken = false;
  bool locked = false;   // waiting at the lock screen
  std::string codeWord;  // the run's, which opens it
};

// Runs the program on the keys of `data` and then on `tail`, with the checks
// that hold after any keys.
Outcome run(const std::uint8_t* data, std::size_t size, const std::vector<Key>& tail) {
  TestPlatform t;
  setUp(t, data[0]);
  script(t, data + 1, size - 1);
  for (const Key& key : tail) {
    if (key.kind == Key::Kind::kCharacter) {
      t.terminal.type(std::string(1, static_cast<char>(key.byte)));
    } else {
      t.terminal.press(key.kind, key.code);
    }
  }
  Outcome outcome;
  try {
    veradozi::runProgram(t.state, t.platform);
    outcome.end = Outcome::End::kReturned;  // the normal end, exit code 0
    FUZZ_CHECK(t.state.choiceKey == 'X');
    FUZZ_CHECK(t.screen() == veradozi::Screen());  // the normal end leaves a blank screen
  } catch (const veradozi::StopProgram& stop) {
    outcome.end = Outcome::End::kStopped;
    outcome.code = stop.exitCode;
    if (stop.signal != 0) {
      FUZZ_CHECK(stop.signal == SIGTERM && stop.exitCode == 128 + SIGTERM);
    } else if (stop.exitCode == 255) {
      FUZZ_CHECK(stop.report == "^C\r\n");
    } else {
      FUZZ_CHECK(stop.exitCode > 0 && isReport(stop.report));
    }
  } catch (const ScriptEnded&) {
    // The keys ran out while the program waited: an ordinary end of a script.
  }
  for (const veradozi::Screen& screen : t.terminal.shown) checkShown(screen);
  // Whatever the keys, the form keeps its shape and the code word its rules.
  for (const std::string& label : t.state.form.labels) FUZZ_CHECK(label.size() <= veradozi::kLabelLength);
  if (!t.state.CodeWord.empty()) {
    FUZZ_CHECK(t.state.CodeWord.size() >= 4 && t.state.CodeWord.size() <= 26);
    FUZZ_CHECK(veradozi::codeWordProblem(t.state.CodeWord).empty());
  }
  outcome.codeWordTaken = !t.state.CodeWord.empty();
  outcome.locked = !t.terminal.shown.empty() && isLockScreen(t.terminal.shown.back());
  outcome.codeWord = t.state.CodeWord;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Outcome alone = run(data, size, {});
  if (alone.end != Outcome::End::kWaiting) return 0;
  const Outcome broken = run(data, size, {Key::of(Key::Kind::kBreak)});
  FUZZ_CHECK(broken.end == Outcome::End::kStopped && broken.code == 255);
  const Key escape = Key::of(Key::Kind::kEscape);
  std::vector<Key> leave = {escape, escape, Key::character('X')};
  if (alone.locked) {
    // The lock screen cannot be cancelled either: the code word, typed over
    // an entry cleared of all it can hold, opens it.
    std::vector<Key> unlock(veradozi::Console::kLineCapacity, Key::of(Key::Kind::kBackspace));
    for (char c : alone.codeWord) unlock.push_back(Key::character(static_cast<unsigned char>(c)));
    unlock.push_back(Key::of(Key::Kind::kEnter));
    leave.insert(leave.begin(), unlock.begin(), unlock.end());
  }
  const Outcome left = run(data, size, leave);
  if (alone.codeWordTaken) {
    FUZZ_CHECK(left.end == Outcome::End::kReturned && left.code == 0);
  } else {
    FUZZ_CHECK(left.end == Outcome::End::kWaiting && !left.codeWordTaken);
  }
  return 0;
}
