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

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_printer.h"
#include "terminal/vt52_screen.h"

namespace veradozi {
namespace {

using testing::Vt52Screen;

// Between the bytes of two steps the child writes this mark, with the
// result of the step's present, straight to the terminal.
constexpr std::string_view kMark = "\x1b_step ";

struct PtyRun {
  std::vector<std::string> steps;  // the set-up, each present, the giving back
  std::vector<int> results;        // what each present gave
  int status = -1;                 // the child's wait status
};

void writeMark(int result) {
  const std::string mark = std::string(kMark) + std::to_string(result) + "\x1b\\";
  (void)!::write(STDOUT_FILENO, mark.data(), mark.size());
}

[[noreturn]] void presentInChild(int spareTopRows, const std::vector<Screen>& screens) {
  ::setenv("TERM", "vt52", 1);
  ::setenv("LC_ALL", "C", 1);
  ::unsetenv("LINES");  // the library would take them over the pty's size
  ::unsetenv("COLUMNS");
  try {
    {
      CursesTerminal terminal(spareTopRows);
      writeMark(0);
      for (const Screen& screen : screens) writeMark(terminal.present(screen));
    }
  } catch (...) {
    ::_exit(3);
  }
  ::_exit(0);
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

// Runs the presents in a child whose terminal is a new pty of `rows` rows
// and 80 columns, and collects what it sent, step by step.
PtyRun presentInPty(int rows, int spareTopRows, const std::vector<Screen>& screens) {
  PtyRun run;
  int master = -1;
  int slave = -1;
  winsize size{static_cast<unsigned short>(rows), 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pty";
    return run;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(master);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(slave);
    presentInChild(spareTopRows, screens);
  }
  ::close(slave);
  std::string sent;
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
  }
  ::close(master);
  ::waitpid(child, &run.status, 0);

  std::size_t from = 0;
  for (std::size_t mark = sent.find(kMark); mark != std::string::npos; mark = sent.find(kMark, from)) {
    run.steps.push_back(sent.substr(from, mark - from));
    const std::size_t end = sent.find("\x1b\\", mark);
    run.results.push_back(std::atoi(sent.c_str() + mark + kMark.size()));
    from = end == std::string::npos ? sent.size() : end + 2;
  }
  run.steps.push_back(sent.substr(from));
  if (!run.results.empty()) run.results.erase(run.results.begin());  // the set-up's mark
  return run;
}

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
  EXPECT_EQ(run.results, std::vector<int>{0});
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
  EXPECT_EQ(run.results, std::vector<int>(5, 0));

  EXPECT_GT(run.steps[1].size(), 100u) << "the first screen is painted whole";
  EXPECT_EQ(run.steps[2], "") << "the same screen again";
  EXPECT_NE(run.steps[3].find('Z'), std::string::npos);
  EXPECT_LT(run.steps[3].size(), 16u) << "one cell and the cursor's way there and back";
  expectShown(run, 3, 25, changed, 1);
  EXPECT_EQ(run.steps[4], "") << "the changed screen again";
  EXPECT_LT(run.steps[5].size(), 8u) << "only the cursor moved";
  expectShown(run, 5, 25, moved, 1);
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

}  // namespace
}  // namespace veradozi
