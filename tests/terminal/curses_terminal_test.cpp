// The curses renderer through a pty: the real terminal library paints screen
// models for a VT52 (a terminal type of few controls, so its output can be
// read back exactly), in a child process that has the pty as its terminal.
// What the child sent for each present is read back as the screen a user
// would see.
#include "terminal/curses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_printer.h"
#include "terminal/vt52_screen.h"

namespace veradozi {
namespace {

using testing::Vt52Screen;

// Between the bytes of two steps the child writes a mark straight to the
// terminal: what its present gave, or the key it was given.
constexpr std::string_view kMarkStart = "\x1b_";
constexpr std::string_view kMarkEnd = "\x1b\\";

struct PtyRun {
  std::vector<std::string> steps;  // the set-up, each present or key, the giving back
  std::vector<std::string> marks;  // "present 0" (or a refusal's code), "key 0 53": kind and byte
  int status = -1;                 // the child's wait status

  std::vector<std::string> presents() const { return marksOf("present "); }
  std::vector<std::string> keys() const { return marksOf("key "); }
  std::vector<std::string> ends() const { return marksOf("end "); }
  std::vector<std::string> marksOf(std::string_view what) const {
    std::vector<std::string> found;
    for (const std::string& mark : marks) {
      if (mark.starts_with(what)) found.push_back(mark.substr(what.size()));
    }
    return found;
  }
};

struct PtyScript {
  int rows = 25;
  int spareTopRows = 0;
  std::vector<Screen> screens;  // presented in turn
  // Then one screen, edited by each in turn and presented after each, its
  // changes forgotten after every present, as the console does.
  std::vector<std::function<void(Screen&)>> edits;
  std::string typedAhead;  // typed before the program takes the terminal
  int keys = 0;            // taken after the presents
  // Typed once the program has taken the terminal (typed before, a Ctrl-C
  // would be the line discipline's interrupt); then an end is asked for
  // once, as a print's wait does, before the keys are taken.
  std::string typedLater;
  bool askForEnd = false;
  // The terminal's rows from then on, before anything is typed (0: as it
  // was); the change comes to the program as the signal of a resize.
  int rowsLater = 0;
  // After the keys, one more is waited for, for 300 ms, and nobody types it.
  bool waitAfterKeys = false;
};

// A write to a terminal with a signal pending fails at once (the program's
// handlers do not restart calls), and a resize sends one: the mark is
// written again until it is all out.
void writeMark(const std::string& text) {
  const std::string mark = std::string(kMarkStart) + text + std::string(kMarkEnd);
  for (std::size_t done = 0; done < mark.size();) {
    const ssize_t wrote = ::write(STDOUT_FILENO, mark.data() + done, mark.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno != EINTR) {
      return;
    }
  }
}

[[noreturn]] void runInChild(const PtyScript& script) {
  ::setenv("TERM", "vt52", 1);
  ::setenv("LC_ALL", "C", 1);
  ::unsetenv("LINES");  // the library would take them over the pty's size
  ::unsetenv("COLUMNS");
  try {
    {
      CursesTerminal terminal(script.spareTopRows);
      if (terminal.takeOver()) ::_exit(3);
      writeMark("set up");
      const auto presented = [&terminal](const Screen& screen) {
        const std::optional<Refusal> refusal = terminal.present(screen);
        writeMark("present " + std::to_string(refusal ? refusal->code : 0));
      };
      for (const Screen& screen : script.screens) presented(screen);
      Screen edited;
      for (const auto& edit : script.edits) {
        edit(edited);
        presented(edited);
        edited.forgetChanges();
      }
      if (script.askForEnd) {
        pollfd typed{STDIN_FILENO, POLLIN, 0};
        ::poll(&typed, 1, 5000);
        ::usleep(100000);  // the rest of what is typed at once
        const std::optional<Key> end = terminal.pendingEnd();
        writeMark("end " + (end ? std::to_string(static_cast<int>(end->kind)) : std::string("none")));
      }
      for (int i = 0; i < script.keys; ++i) {
        const Key key = terminal.nextKey();
        writeMark("key " + std::to_string(static_cast<int>(key.kind)) + " " + std::to_string(key.byte));
      }
      if (script.waitAfterKeys) {
        const std::optional<Key> key = terminal.nextKeyWithin(std::chrono::milliseconds(300));
        writeMark(key ? "key " + std::to_string(static_cast<int>(key->kind)) : std::string("key none"));
      }
    }
  } catch (...) {
    ::_exit(3);
  }
  ::_exit(0);
}

// Runs the script in a child whose terminal is a new pty of the script's
// rows and 80 columns, and collects what it sent, step by step.
PtyRun runInPty(const PtyScript& script) {
  PtyRun run;
  int master = -1;
  int slave = -1;
  winsize size{static_cast<unsigned short>(script.rows), 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pty";
    return run;
  }
  (void)!::write(master, script.typedAhead.data(), script.typedAhead.size());
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(master);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(slave);
    runInChild(script);
  }
  ::close(slave);
  std::string sent;
  bool typedLater = false;
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 10000) <= 0) {
      ADD_FAILURE() << "the child sent nothing for 10 seconds";
      ::kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the child has gone and closed the pty
    sent.append(buffer, static_cast<std::size_t>(got));
    if (!typedLater && sent.find(std::string(kMarkStart) + "set up") != std::string::npos) {
      if (script.rowsLater != 0) {
        const winsize later{static_cast<unsigned short>(script.rowsLater), 80, 0, 0};
        ::ioctl(master, TIOCSWINSZ, &later);
      }
      (void)!::write(master, script.typedLater.data(), script.typedLater.size());
      typedLater = true;
    }
  }
  ::close(master);
  ::waitpid(child, &run.status, 0);

  std::size_t from = 0;
  for (std::size_t mark = sent.find(kMarkStart); mark != std::string::npos; mark = sent.find(kMarkStart, from)) {
    run.steps.push_back(sent.substr(from, mark - from));
    const std::size_t text = mark + kMarkStart.size();
    const std::size_t end = std::min(sent.find(kMarkEnd, text), sent.size());
    run.marks.push_back(sent.substr(text, end - text));
    from = std::min(end + kMarkEnd.size(), sent.size());
  }
  run.steps.push_back(sent.substr(from));
  return run;
}

PtyRun presentInPty(int rows, int spareTopRows, const std::vector<Screen>& screens) {
  PtyScript script;
  script.rows = rows;
  script.spareTopRows = spareTopRows;
  script.screens = screens;
  return runInPty(script);
}

// Whether this machine's terminal database holds the VT52.
bool vt52Known() {
  const char* term = std::getenv("TERM");
  const std::string saved = term != nullptr ? term : "";
  ::setenv("TERM", "vt52", 1);
  const bool known = !terminalRefusal().has_value();
  if (term != nullptr) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
  return known;
}

class CursesRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vt52Known()) GTEST_SKIP() << "the terminal database has no vt52 (it comes with ncurses-base)";
  }
};

// A screen with text at its corners and on the menu's row, the cursor at
// the command prompt.
Screen someScreen() {
  Screen screen;
  screen.write("top left");
  screen.moveCursor(3, 2);
  screen.write("     A B C D E F G H I J K L M N O P Q R S T U V W X Y Z   label");
  screen.moveCursor(1, 18);
  screen.write("enter 0..9 to change a line");
  screen.moveCursor(73, 25);
  screen.write("bottom");
  screen.moveCursor(80, 24);
  screen.put('!');
  screen.moveCursor(7, 17);
  return screen;
}

// Feeds the steps up to and including `last` into a terminal of the size
// given and checks that it shows the rows of `expected` from `firstShown`.
void expectShown(const PtyRun& run, std::size_t last, int rows, const Screen& expected, int firstShown) {
  Vt52Screen terminal(80, rows);
  for (std::size_t i = 0; i <= last && i < run.steps.size(); ++i) terminal.feed(run.steps[i]);
  EXPECT_EQ(terminal.unknown, "");
  for (int row = 1; row <= rows; ++row) {
    EXPECT_EQ(terminal.row(row), expected.rowText(row + firstShown - 1)) << "terminal row " << row;
  }
  EXPECT_EQ(terminal.cursorColumn(), expected.column());
  EXPECT_EQ(terminal.cursorRow(), std::max(1, expected.row() - firstShown + 1));
}

TEST_F(CursesRenderer, PaintsTheModelAndPutsTheCursorWhereTheModelHasIt) {
  const Screen screen = someScreen();
  const PtyRun run = presentInPty(25, 0, {screen});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 3u);
  EXPECT_EQ(run.presents(), std::vector<std::string>{"0"});
  expectShown(run, 1, 25, screen, 1);
}

TEST_F(CursesRenderer, AChangeSendsWhatChangedAndAnUnchangedScreenSendsNothing) {
  const Screen first = someScreen();
  Screen changed = first;
  changed.moveCursor(40, 12);
  changed.put('Z');
  changed.moveCursor(7, 17);
  Screen moved = changed;
  moved.moveCursor(30, 20);
  const PtyRun run = presentInPty(25, 0, {first, first, changed, changed, moved});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 7u);
  EXPECT_EQ(run.presents(), std::vector<std::string>(5, "0"));

  EXPECT_GT(run.steps[1].size(), 100u) << "the first screen is painted whole";
  EXPECT_EQ(run.steps[2], "") << "the same screen again";
  EXPECT_NE(run.steps[3].find('Z'), std::string::npos);
  EXPECT_LT(run.steps[3].size(), 16u) << "one cell and the cursor's way there and back";
  expectShown(run, 3, 25, changed, 1);
  EXPECT_EQ(run.steps[4], "") << "the changed screen again";
  EXPECT_LT(run.steps[5].size(), 8u) << "only the cursor moved";
  expectShown(run, 5, 25, moved, 1);
}

TEST_F(CursesRenderer, OneScreenPresentedAgainShowsEveryRowWrittenSinceAndAScreenPutBackWhole) {
  // Each edit, and the screen it leaves.
  std::vector<std::function<void(Screen&)>> edits = {
      [](Screen& s) { s = someScreen(); },
      [](Screen& s) {
        s.moveCursor(40, 12);
        s.put('Z');
        s.moveCursor(80, 25);
        s.put('y');  // the last cell: the screen scrolls up a row
      },
      [](Screen& s) {
        s.moveCursor(1, 18);
        s.write("Enter Label (6 characters) ");
      },
      [](Screen& s) {  // put back, as a cancelled dialogue does
        Screen before = someScreen();
        before.forgetChanges();
        s = before;
      },
      [](Screen& s) { s.moveCursor(30, 20); },
  };
  PtyScript script;
  script.edits = edits;
  const PtyRun run = runInPty(script);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), edits.size() + 2);
  Screen expected;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    edits[i](expected);
    SCOPED_TRACE("after edit " + std::to_string(i));
    expectShown(run, i + 1, 25, expected, 1);
  }
}

TEST_F(CursesRenderer, ATerminalOf24RowsShowsTheModelFromItsSecondRow) {
  const Screen screen = someScreen();
  Screen cursorOnTop = screen;
  cursorOnTop.moveCursor(5, 1);  // a row the terminal does not show: the cursor stands on its first
  const PtyRun run = presentInPty(24, 1, {screen, cursorOnTop});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 4u);
  expectShown(run, 1, 24, screen, 2);
  expectShown(run, 2, 24, cursorOnTop, 2);
}

TEST_F(CursesRenderer, GivingTheTerminalBackLeavesNothingOfTheScreenInView) {
  const PtyRun run = presentInPty(25, 0, {someScreen()});
  ASSERT_EQ(run.status, 0);
  Vt52Screen terminal(80, 25);
  for (const std::string& step : run.steps) terminal.feed(step);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(terminal.row(row), std::string(80, ' ')) << "row " << row;
}

TEST_F(CursesRenderer, KeysTypedAheadAreTakenWithoutAnotherKey) {
  // An arrow, a plain key, and Alt with x last: to tell Alt-x from a lone
  // Escape the library reads the x ahead into its own buffer, which a wait
  // in the operating system does not see. Such a wait would hang until the
  // user typed again; the script types nothing more.
  PtyScript script;
  script.screens = {someScreen()};
  script.typedAhead = "\x1b[B5\x1bx";
  script.keys = 3;
  const PtyRun run = runInPty(script);
  ASSERT_EQ(run.status, 0) << "the child was stopped: it waited for a key that had been typed";
  const auto key = [](Key::Kind kind, char c = 0) {
    return std::to_string(static_cast<int>(kind)) + " " + std::to_string(static_cast<unsigned char>(c));
  };
  EXPECT_EQ(run.keys(), (std::vector<std::string>{key(Key::Kind::kOther), key(Key::Kind::kCharacter, '5'),
                                                  key(Key::Kind::kOther)}));
}

// A present while typed keys wait is put off, since they are to change the
// screen at once; but before the program waits for a key that has not come,
// the terminal shows the screen presented last.
TEST_F(CursesRenderer, APaintPutOffWhileKeysWaitedIsMadeBeforeTheNextWait) {
  PtyScript script;
  script.screens = {someScreen()};
  script.typedAhead = "5";
  script.keys = 1;
  script.waitAfterKeys = true;
  const PtyRun run = runInPty(script);
  ASSERT_EQ(run.status, 0);
  // The set-up, the present, the key, the wait, the giving back.
  ASSERT_EQ(run.steps.size(), 5u);
  EXPECT_EQ(run.steps[1], "") << "painted while a key waited";
  EXPECT_EQ(run.keys(),
            (std::vector<std::string>{std::to_string(static_cast<int>(Key::Kind::kCharacter)) + " 53", "none"}));
  expectShown(run, 3, 25, someScreen(), 1);
}

// A key read sends nothing to the terminal, whatever the library reads it
// as: the terminal goes on showing the model, the cursor where the model has
// it. After a resize the whole screen is sent again, and the reads that
// follow still send nothing of their own.
TEST_F(CursesRenderer, ReadingKeysSendsNothingAndLeavesTheModelInView) {
  struct Case {
    const char* what;
    std::string typed;
    int keys;
    int rows;
    int rowsLater;
  };
  const Case cases[] = {
      {"plain keys", "5q", 2, 25, 0},
      {"a function key, and Alt-x read ahead", "\x1b[B5\x1bx", 3, 25, 0},
      {"keys after a resize", "5q", 2, 26, 25},
  };
  const Screen screen = someScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyScript script;
    script.rows = c.rows;
    script.rowsLater = c.rowsLater;
    script.screens = {screen};
    script.typedLater = c.typed;
    script.keys = c.keys;
    const PtyRun run = runInPty(script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.keys().size(), static_cast<std::size_t>(c.keys));
    if (c.rowsLater != 0) {
      EXPECT_GT(run.steps[2].size(), 100u) << "the resize sends the screen again";
    }
    // Step 1 is the first paint, step 2 ends with the first key read.
    for (int key = 0; key < c.keys; ++key) {
      const std::size_t step = 2 + static_cast<std::size_t>(key);
      if (c.rowsLater == 0 || key > 0) {
        EXPECT_EQ(run.steps[step], "") << "key " << key;
      }
      expectShown(run, step, 25, screen, 1);
    }
  }
}

// While the program waits on something other than a key (a print), the
// break key ends the wait at once; the keys typed before and after it, and
// those typed with no break at all, are the next keys read, in order.
TEST_F(CursesRenderer, KeysTypedWhileAnEndIsAwaitedAreKeptAndTheBreakKeyIsTheEnd) {
  struct Case {
    const char* what;
    std::string typed;
    std::string end;
  };
  const Case cases[] = {
      {"keys alone", "5q", "none"},
      {"the break key between two keys", "5\x03q", std::to_string(static_cast<int>(Key::Kind::kBreak))},
  };
  const auto character = [](char c) {
    return std::to_string(static_cast<int>(Key::Kind::kCharacter)) + " " +
           std::to_string(static_cast<unsigned char>(c));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyScript script;
    script.screens = {someScreen()};
    script.typedLater = c.typed;
    script.askForEnd = true;
    script.keys = 2;
    const PtyRun run = runInPty(script);
    ASSERT_EQ(run.status, 0) << "the child was stopped: a kept key was not given";
    EXPECT_EQ(run.ends(), std::vector<std::string>{c.end});
    EXPECT_EQ(run.keys(), (std::vector<std::string>{character('5'), character('q')}));
  }
}

// Runs terminalRefusal with TERM as given (unset for nullptr).
std::optional<Refusal> refusalFor(const char* type) {
  const char* term = std::getenv("TERM");
  const std::string saved = term != nullptr ? term : "";
  if (type != nullptr) {
    ::setenv("TERM", type, 1);
  } else {
    ::unsetenv("TERM");
  }
  std::optional<Refusal> refusal = terminalRefusal();
  if (term != nullptr) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
  return refusal;
}

TEST_F(CursesRenderer, TerminalsThatCannotShowTheProgramAreRefusedWithTheirReason) {
  EXPECT_EQ(refusalFor(nullptr), (Refusal{0, "TERM is not set"}));
  EXPECT_EQ(refusalFor(""), (Refusal{0, "TERM is not set"}));
  EXPECT_EQ(refusalFor("no-such-terminal"), (Refusal{0, "unknown terminal type 'no-such-terminal'"}));
  EXPECT_EQ(refusalFor("dumb"), (Refusal{0, "terminal type 'dumb' cannot move the cursor (no cursor addressing)"}));
  EXPECT_EQ(refusalFor("vt52"), std::nullopt);
}

TEST_F(CursesRenderer, ATerminalNotTakenOverShowsNothingAndHandsOverNoKey) {
  CursesTerminal terminal;
  const std::optional<Refusal> refusal = terminal.present(Screen());
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->code, EIO);
  EXPECT_EQ(terminal.nextKey(), Key::of(Key::Kind::kFailed, EIO));
}

}  // namespace
}  // namespace veradozi
