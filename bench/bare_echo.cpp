// The yardstick for the typing benchmark: the least an ncurses program can do
// per key. It echoes every printable key, takes the last one back on
// Backspace, and ends on Ctrl-C. Keys that type nothing change nothing, but
// the screen is still refreshed as a plain loop would.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  refresh();
  for (;;) {
    const int key = getch();
    if (key == 3 || key == ERR) break;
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
    refresh();
  }
  endwin();
  return 0;
}
