// The yardstick for the typing benchmark: the least an ncurses program can do
// for the same screen. It draws the screen the program shows at the prompt
// named on its command line (the code word prompt, or the form with the
// label prompt), text and cursor alike, then echoes every printable key at
// the cursor, takes the last one back on Backspace, and ends on Ctrl-C. Keys
// that type nothing change nothing, but the screen is still refreshed as a
// plain loop would.
//
//   veradozi_bare_echo codeword|label
#include <curses.h>

#include <clocale>
#include <cstring>

#include "bench_screens.h"

namespace {

void draw(const BenchScreen& screen) {
  for (int row = 0; row < 25; ++row) {
    if (*screen.rows[row] != '\0') mvaddstr(row, 0, screen.rows[row]);
  }
  move(screen.row - 1, screen.column - 1);
}

void echo(int key) {
  if (key == KEY_BACKSPACE || key == 127 || key == 8) {
    int row = 0;
    int column = 0;
    getyx(stdscr, row, column);
    if (column > 0) {
      mvaddch(row, column - 1, ' ');
      move(row, column - 1);
    }
  } else if (key >= 32 && key < 127) {
    addch(static_cast<chtype>(key));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool label = argc > 1 && std::strcmp(argv[1], "label") == 0;
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  draw(label ? kLabelScreen : kCodeWordScreen);
  refresh();
  for (;;) {
    const int key = getch();
    if (key == 3 || key == ERR) break;
    echo(key);
    refresh();
  }
  endwin();
  return 0;
}
