#include "terminal/curses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/message_text.h"
#include "platform/process_setup.h"
#include "screen/key_decoding.h"
#include "screen/locale_glyphs.h"
#include "terminal/terminal_signals.h"

namespace veradozi {

namespace {

// A failed output, its error number the code, as the console reports it.
Refusal outputRefusal(int error) { return Refusal{static_cast<std::uint16_t>(error), std::strerror(error)}; }

constexpr KeyCodes kKeyCodes{OK, KEY_CODE_YES, KEY_RESIZE, KEY_BACKSPACE, KEY_ENTER, KEY_BREAK, KEY_MOUSE, false};

// The library's numbers, with what follows the mouse key of this terminal.
KeyCodes terminalKeyCodes() {
  KeyCodes codes = kKeyCodes;
  const char* mouse = tigetstr("kmous");
  codes.mouseParameters =
      mouse != nullptr && mouse != reinterpret_cast<const char*>(-1) && std::string_view(mouse).ends_with("[<");
  return codes;
}

// The number pad in the terminal's application mode, which the keypad
// setting turns on, sends Escape O and a letter for each key. Where the
// terminal's description names such a sequence as a key of its own (xterm's
// upper-left key, the 7; vt100's F0, the 9), the library would give that key,
// which types nothing; left unnamed, the sequence reaches the key decoder,
// which types the pad key's digit or sign. The pad's Enter, the last of
// them, stays the library's Enter key.
void leaveNumberPadToDecoder() {
  for (const char last : kNumberPadFinals.substr(0, kNumberPadFinals.size() - 1)) {
    const char sequence[] = {'\033', 'O', last, '\0'};
    // Unbinding the sequence alone: turning its key off with keyok costs
    // some fifty times as much, a tenth of the start's own instructions.
    if (key_defined(sequence) > 0) define_key(sequence, 0);
  }
}

}  // namespace

namespace {

bool canMoveCursor() {
  const char* moveTo = tigetstr("cup");
  return moveTo != nullptr && moveTo != reinterpret_cast<const char*>(-1);
}

// Curses makes its screen record before it reads the type's description,
// and a newterm that finds no description drops its own hold on the record
// (it stays allocated for the run). The program keeps hold of it instead.
SCREEN* gCursesRecord = nullptr;

// The refusal of a type without cursor addressing, the type as shown.
std::string cannotMoveCursor(const std::string& shownType) {
  return "terminal type '" + shownType + "' cannot move the cursor (no cursor addressing)";
}

}  // namespace

struct CursesTerminal::State {
  explicit State(int spare) : spareTopRows(spare) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { giveBack(); }

  // The inverse of each set-up step taken so far, in the order taken.
  std::vector<std::function<void()>> undo;

  // Sets curses up for the program's keys and screen.
  void setUpCurses() {
    set_term(curses);
    // Typed characters come in the user's own character set too.
    decoder = KeyDecoder(terminalKeyCodes(), InputEncoding::ofCurrentLocale());
    raw();  // Ctrl-C arrives as a key and takes effect at the next key read
    noecho();
    nonl();
    // Keys are read from a window of one cell that is never written or
    // moved: a read refreshes the window it reads from when that window was
    // touched or its cursor moved, and this one never is, so a read looks at
    // one line and never paints: the renderer paints through windows of its
    // own.
    keyWindow = newwin(1, 1, 0, 0);
    untouchwin(keyWindow);
    keypad(keyWindow, TRUE);
    leaveNumberPadToDecoder();
    nodelay(keyWindow, TRUE);
    // stdscr is refreshed only to blank the screen or to show that it is too
    // small. Its first refresh would clear the whole terminal, which some
    // terminals keep in their scrollback; the first paint clears it anyway.
    clearok(stdscr, FALSE);
    // stdscr starts blank, as curses' screen does, but counts every line as
    // changed: a row window would then take its whole line over at every
    // refresh.
    untouchwin(stdscr);
    // Curses would look for typed keys (a system call) at every refresh; the
    // renderer already puts off its paint while keys wait.
    typeahead(-1);
    // How long the library waits for the rest of a key's sequence before it
    // gives a lone Escape: long enough for a sequence split on a slow line.
    set_escdelay(100);
    takeSize();
    curs_set(1);
  }

  void giveCursesBack() {
    // Whatever the program showed (a code word, a passcode being typed) goes
    // before the terminal is given back: a terminal without an alternate
    // screen would otherwise keep it in view. In the background nothing is
    // written, and the library's own changes of the settings go nowhere.
    const bool foreground = inForeground();
    if (!foreground) cutTerminalOff();
    erase();
    refresh();
    if (foreground) flushinp();
    endwin();
    dropRowWindows();
    delwin(keyWindow);
    keyWindow = nullptr;
    delscreen(curses);
    curses = nullptr;
  }

  // Undoes every set-up step, the latest first; safe to call more than once.
  void giveBack() {
    while (!undo.empty()) {
      std::function<void()> step = std::move(undo.back());
      undo.pop_back();
      step();
    }
  }

  const int spareTopRows;  // top rows of the model that may go unshown
  SCREEN* curses = nullptr;
  WINDOW* keyWindow = nullptr;  // the window keys are read from
  // A window of one line for each row of the terminal that shows the model,
  // within stdscr and sharing its cells: a paint brings curses' screen the
  // lines it changed alone, where a refresh of stdscr would go over every
  // line. Made once the terminal is large enough, and dropped before its
  // size changes.
  std::array<WINDOW*, Screen::kRows> rowWindows{};
  bool rowWindowsMade = false;
  bool tookTerminal = false;  // the type was accepted and curses set up
  termios original{};         // the terminal's settings as the program found them
  bool haveOriginal = false;
  int output = -1;  // the library's own descriptor of the terminal
  // Whether the key wait watches the standard output for a hang-up too: not
  // when it is the terminal of the input, whose hang-up the input shows.
  bool watchOutput = true;
  FILE* outputFile = nullptr;

  using Cells = std::array<unsigned char, Screen::kColumns * Screen::kRows>;
  static Cells blankCells() {
    Cells cells;
    cells.fill(' ');
    return cells;
  }
  struct Cursor {
    int column = 1;
    int row = 1;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  // What each byte is shown as, made into curses' cells once.
  std::array<cchar_t, 256> glyphCells{};
  void takeGlyphs(const LocaleGlyphs& glyphs) {
    for (std::size_t byte = 0; byte < glyphCells.size(); ++byte) {
      wchar_t glyph[2] = {glyphs.glyph(static_cast<unsigned char>(byte)), L'\0'};
      setcchar(&glyphCells[byte], glyph, A_NORMAL, 0, nullptr);
    }
  }
  // The last screen the program presented: its cells and cursor, and which
  // screen it was, whose changed rows then name the rows to look at.
  Cells model{};
  Cursor modelCursor;
  const Screen* lastScreen = nullptr;
  bool haveModel = false;
  // What curses holds for the terminal now; it starts blank.
  Cells painted = blankCells();
  Cursor paintedCursor;
  // Rows of the model that may differ from the terminal.
  std::uint32_t staleRows = Screen::kAllRows;
  // A paint put off while typed keys were waiting, owed before the next wait.
  bool paintOwed = false;
  bool tooSmall = false;
  // Whether curses may hold typed bytes that the terminal no longer shows
  // as readable; a wait in the operating system would not see them.
  bool libraryMayHoldInput = true;
  KeyDecoder decoder{kKeyCodes, InputEncoding::utf8()};
  // Keys typed while the program waited on something else, for the next
  // key reads.
  std::deque<Key> keptKeys;
  static constexpr std::size_t kKeptKeys = 256;

  // The end of a wait with a time limit, on the clock that goes on while the
  // machine sleeps, and whether the wait came to it without a key.
  std::optional<std::chrono::milliseconds> deadline;
  bool timedOut = false;

  static std::chrono::milliseconds bootTime() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
  }
  // What the wait in the operating system is given: no limit (-1), or the
  // milliseconds left until the deadline, but ten seconds at the most. The
  // operating system's own time limit stands still while the machine sleeps;
  // the deadline does not, so a machine woken after the deadline locks
  // within ten seconds.
  int pollTimeout() const {
    if (!deadline) return -1;
    const std::chrono::milliseconds left = *deadline - bootTime();
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 10'000));
  }
  // After a wait that ended with nothing: whether it came to the deadline,
  // and so ends without a key. Before it, nothing is ready and the wait goes on.
  bool timeIsUp() {
    timedOut = deadline && bootTime() >= *deadline;
    return timedOut;
  }

  // The fewest rows that show every row the program writes.
  int rowsNeeded() const { return Screen::kRows - spareTopRows; }
  // The model row shown on the terminal's first row: 1 when it has 25 rows
  // or more; on a shorter one the top rows are left off.
  int firstRow() const { return LINES >= Screen::kRows ? 1 : 1 + Screen::kRows - LINES; }
  bool fits() const { return COLS >= Screen::kColumns && LINES >= rowsNeeded(); }
  // Both as curses has the terminal's size, taken when it changes.
  bool fitsTerminal = false;
  int shownFrom = 1;
  void takeSize() {
    fitsTerminal = fits();
    shownFrom = firstRow();
  }
  std::string tooSmallText() const {
    return "Please make the terminal at least " + std::to_string(Screen::kColumns) + " columns by " +
           std::to_string(rowsNeeded()) + " rows.";
  }

  // Takes the rows of `screen` that changed since it was last presented
  // (every row of another screen) into the model.
  void takeModel(const Screen& screen) {
    const std::uint32_t rows = &screen == lastScreen && haveModel ? screen.changedRows() : Screen::kAllRows;
    for (std::uint32_t left = rows; left != 0; left &= left - 1) {
      const int row = std::countr_zero(left) + 1;
      std::memcpy(model.data() + rowStart(row), screen.cells().data() + rowStart(row), Screen::kColumns);
    }
    staleRows |= rows;
    modelCursor = {screen.column(), screen.row()};
    lastScreen = &screen;
    haveModel = true;
  }

  static std::ptrdiff_t rowStart(int row) { return static_cast<std::ptrdiff_t>(row - 1) * Screen::kColumns; }

  // After stdscr was blanked: curses' screen takes the blank (sent with the
  // next paint), every cell is a space now, and every row of the model is to
  // be painted again.
  void forgetPainted() {
    wnoutrefresh(stdscr);
    painted.fill(' ');
    staleRows = Screen::kAllRows;
  }

  // The row windows for the rows shown, the first shown on the terminal's
  // first row. One that curses cannot make leaves its row unpainted until
  // the size changes.
  void makeRowWindows() {
    for (int line = 0; line <= Screen::kRows - shownFrom; ++line) {
      rowWindows[static_cast<std::size_t>(line)] = derwin(stdscr, 1, Screen::kColumns, line, 0);
    }
    rowWindowsMade = true;
  }
  void dropRowWindows() {
    for (WINDOW*& line : rowWindows) {
      if (line != nullptr) delwin(line);
      line = nullptr;
    }
    rowWindowsMade = false;
  }

  // Whether the terminal already shows the model.
  bool upToDate() const { return staleRows == 0 && paintedCursor == modelCursor && !paintOwed; }

  // Whether typed bytes wait to be read: the program is about to read them
  // and present again, so a paint now would be overtaken at once.
  static bool inputWaits() {
    pollfd probe{STDIN_FILENO, POLLIN, 0};
    return poll(&probe, 1, 0) > 0 && (probe.revents & POLLIN) != 0;
  }

  // Pays a paint put off while keys were waiting, before the program waits
  // for more: the terminal always shows the model while the program waits.
  // While keys still wait, it stays owed and they are read first: true then.
  bool payOwedPaint() {
    if (!paintOwed) return false;
    if (inputWaits()) return true;
    paint();
    return false;
  }

  // The columns from the first to one past the last where two rows differ;
  // both are 0 when the rows are the same. With SSE2, 16 columns at a time:
  // one bit a column that differs.
  static std::pair<int, int> differingSpan(const unsigned char* a, const unsigned char* b) {
#if defined(__SSE2__)
    static_assert(Screen::kColumns == 5 * 16);
    const auto differing = [&](int at) -> std::uint64_t {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
      return ~static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFF;
    };
    const std::uint64_t low = differing(0) | differing(16) << 16 | differing(32) << 32 | differing(48) << 48;
    const std::uint64_t high = differing(64);
    if ((low | high) == 0) return {0, 0};
    const int first = low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(high);
    const int end = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
    return {first, end};
#else
    return differingWords(a, b);
#endif
  }

  // differingSpan a word at a time.
  static std::pair<int, int> differingWords(const unsigned char* a, const unsigned char* b) {
    constexpr int kWord = sizeof(std::uint64_t);
    static_assert(Screen::kColumns % kWord == 0);
    auto differs = [&](int at) {
      std::uint64_t x = 0;
      std::uint64_t y = 0;
      std::memcpy(&x, a + at, kWord);
      std::memcpy(&y, b + at, kWord);
      return x ^ y;
    };
    int first = 0;
    std::uint64_t low = 0;
    while (first < Screen::kColumns && (low = differs(first)) == 0) first += kWord;
    if (first == Screen::kColumns) return {0, 0};
    int last = Screen::kColumns - kWord;
    std::uint64_t high = 0;
    while ((high = differs(last)) == 0) last -= kWord;
    if constexpr (std::endian::native == std::endian::little) {
      return {first + std::countr_zero(low) / 8, last + kWord - std::countl_zero(high) / 8};
    } else {
      return {first + std::countl_zero(low) / 8, last + kWord - std::countr_zero(high) / 8};
    }
  }

  // Moves a row window's cursor where it does not stand already: a cell
  // written leaves it on the next, where typed text goes on.
  static void moveOn(WINDOW* line, int column) {
    if (getcurx(line) != column) wmove(line, 0, column);
  }

  // Paints the cells of one model row that differ from what curses holds
  // and brings them to curses' screen, on the terminal's row given; with the
  // cursor when `cursorColumn` (counted from 0) is not -1. Whether anything
  // was brought.
  bool paintRow(int row, int terminalRow, int cursorColumn) {
    WINDOW* line = rowWindows[static_cast<std::size_t>(terminalRow)];
    const unsigned char* from = model.data() + rowStart(row);
    unsigned char* shown = painted.data() + rowStart(row);
    const auto [begin, end] = differingSpan(from, shown);
    for (int column = begin; column < end; ++column) {
      if (shown[column] == from[column]) continue;
      moveOn(line, column);
      wadd_wch(line, &glyphCells[from[column]]);
      shown[column] = from[column];
    }
    if (cursorColumn >= 0) {
      moveOn(line, cursorColumn);  // curses' screen takes the cursor of the window brought last
    } else if (begin == end) {
      return false;
    }
    wnoutrefresh(line);
    return true;
  }

  // On a terminal too small for the screen, one line that says so.
  void paintTooSmall() {
    if (!tooSmall) {
      erase();
      mvaddstr(0, 0, tooSmallText().c_str());
      tooSmall = true;
    }
    refresh();
  }

  // Paints the model: only the rows that may have changed are looked at,
  // only cells that differ from what curses holds are touched, and curses
  // sends only what changed.
  void paint() {
    if (!haveModel) return;
    paintOwed = false;
    if (!fitsTerminal) return paintTooSmall();
    if (tooSmall) {
      erase();
      forgetPainted();
      tooSmall = false;
    }
    if (!rowWindowsMade) makeRowWindows();
    const int first = shownFrom;
    // A cursor on a row not shown stands on the first row shown.
    const int cursorRow = std::max(modelCursor.row, first);
    const int cursorColumn = modelCursor.column - 1;
    // Rows above the first shown stay as they are, to be painted once shown.
    // The cursor goes with the last row painted when it stands there, else
    // on its own after them all: whatever is brought last places it.
    bool cursorPlaced = false;
    for (std::uint32_t rows = staleRows >> (first - 1) << (first - 1); rows != 0; rows &= rows - 1) {
      const int row = std::countr_zero(rows) + 1;
      const bool withCursor = row == cursorRow && (rows & (rows - 1)) == 0;
      cursorPlaced = paintRow(row, row - first, withCursor ? cursorColumn : -1) && withCursor;
    }
    if (!cursorPlaced) paintRow(cursorRow, cursorRow - first, cursorColumn);
    staleRows = 0;
    paintedCursor = modelCursor;
    doupdate();
  }

  void resize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      dropRowWindows();  // made again for the new size
      resize_term(size.ws_row, size.ws_col);
      takeSize();
      untouchwin(keyWindow);  // a resize may grow or touch a window: this one stays unpainted
    }
    prepareFaultRestore(blanking(), haveOriginal ? &original : nullptr);
    // Every row is sent again, but row by row: a clear of the whole screen
    // would make some terminals (tmux, many terminal windows) keep what it
    // cleared in their scrollback, an echoed passcode among it.
    erase();
    redrawwin(stdscr);
    forgetPainted();
    tooSmall = false;
    paint();
  }

  // The bytes that blank every row the program paints, one row at a time
  // for the reason above, and then give the terminal back: normal
  // attributes, the cursor shown, the keypad and the screen the shell had.
  static std::string blanking() {
    const auto capability = [](const char* name) -> std::string {
      const char* text = tigetstr(name);
      return text != nullptr && text != reinterpret_cast<const char*>(-1) ? text : "";
    };
    const std::string cup = capability("cup");
    const std::string clearToEnd = capability("el");
    std::string bytes = capability("sgr0");
    const int rows = std::min(LINES, Screen::kRows);
    for (int row = 0; row < rows && !cup.empty(); ++row) {
      bytes += tiparm(cup.c_str(), row, 0);
      bytes += clearToEnd.empty() ? std::string(static_cast<std::size_t>(std::min(COLS, Screen::kColumns)), ' ')
                                  : clearToEnd;
    }
    return bytes + capability("cnorm") + capability("rmkx") + capability("rmcup");
  }

  // Gives the terminal back and stops, as the shell's suspend key does, then
  // takes the terminal again and shows the screen as it was. The program's
  // own state is untouched: a line half typed goes on where it stopped.
  void suspend() {
    // What was shown (a code word, a passcode being typed) is not left in
    // view of the shell.
    erase();
    refresh();
    endwin();
    if (haveOriginal) tcsetattr(STDIN_FILENO, TCSADRAIN, &original);
    // Keys typed after the suspend key and not yet read would go to the
    // shell, which would run them as a command.
    tcflush(STDIN_FILENO, TCIFLUSH);
    stopProcessGroup();
    forgetSignal(SIGTSTP);
    forgetSignal(SIGCONT);
    resume();
  }

  // The default action stops the whole process group, so a job-control
  // shell sees its job stopped. In a group that no shell controls the
  // signal is dropped and the program simply goes on.
  static void stopProcessGroup() {
    struct sigaction stop {};
    struct sigaction ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp, mask;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &mask);
    kill(0, SIGTSTP);
    // Here again after the shell continued the job.
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
  }

  // Takes the terminal again after the program was stopped, by its own
  // suspend or by a stop it could not catch: while it was stopped the shell
  // set the terminal's modes to its own and wrote over the screen. Not when
  // an end came meanwhile (a shell kills a stopped job with a terminate and
  // a continue): the end is seen next, and a program in the background that
  // changed the terminal would be stopped again.
  void resume() {
    if (endBegun()) return;
    reset_prog_mode();
    resize();  // the size may have changed meanwhile; every row is sent again
  }

  // The end a recorded signal asks for. The other signals are dealt with on
  // the way: a resize, a suspend, a continue; after the last two, what was
  // seen waiting to be read may have gone elsewhere.
  std::optional<Key> takeSignals(bool& inputReady) {
    while (const std::optional<CaughtSignal> caught = takeNextSignal()) {
      switch (caught->role) {
        case SignalRole::kBreak:
          return Key::of(Key::Kind::kBreak);
        case SignalRole::kEnd:
          return Key::of(Key::Kind::kSignal, caught->signo);
        case SignalRole::kResize:
          resize();
          break;
        case SignalRole::kSuspend:
          suspend();
          inputReady = false;
          break;
        case SignalRole::kContinue:
          resume();
          inputReady = false;
          break;
        case SignalRole::kCrash:
          break;
      }
    }
    return std::nullopt;
  }

  // Blocks in the operating system until a key, a signal or a hang-up (of
  // the output too). Gives the failure that ends the wait, if any.
  std::optional<Key> waitForInput(bool& inputReady) {
    if (payOwedPaint()) {
      inputReady = true;
      return std::nullopt;
    }
    std::array<pollfd, 3> waits = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{signalWakeDescriptor(), POLLIN, 0},
                                   pollfd{STDOUT_FILENO, 0, 0}};
    const int ready = poll(waits.data(), watchOutput ? 3 : 2, pollTimeout());
    if (ready == 0) {  // the time limit passed without a key, or only the ten seconds
      if (!timeIsUp()) return std::nullopt;
      return Key::of(Key::Kind::kOther);
    }
    if (ready < 0) {
      if (errno == EINTR) return std::nullopt;
      return Key::of(Key::Kind::kFailed, errno);
    }
    if (waits[1].revents & POLLIN) drainSignalWakes();
    if ((waits[0].revents | waits[2].revents) & (POLLHUP | POLLERR | POLLNVAL)) {
      return Key::of(Key::Kind::kFailed, EIO);
    }
    inputReady = (waits[0].revents & POLLIN) != 0;
    return std::nullopt;
  }

  // One read and its key, if it makes one; a resize or the suspend key
  // read is dealt with here.
  std::optional<Key> readKey(bool& inputReady) {
    const bool afterWait = inputReady;
    inputReady = false;
    const DecodedKey decoded = readAndDecode(afterWait);
    switch (decoded.action) {
      case DecodedKey::Action::kKey:
        return decoded.key;
      case DecodedKey::Action::kIgnore:
      case DecodedKey::Action::kWait:
        break;
      case DecodedKey::Action::kResize:
        resize();
        break;
      case DecodedKey::Action::kSuspend:
        suspend();
        libraryMayHoldInput = true;
        break;
    }
    return std::nullopt;
  }

  // Reads what was typed while the program waits on something else than a
  // key (a print). The break key, or an end met on the way, is given; every
  // other key is kept for the key reads that follow, up to a keyboard
  // buffer's worth.
  std::optional<Key> keepTypedKeys() {
    for (;;) {
      bool inputReady = inputWaits();
      if (!inputReady && !libraryMayHoldInput && !decoder.waitsForRest()) return std::nullopt;
      std::optional<Key> key = readKey(inputReady);
      if (!key) continue;
      if (isEnd(*key)) return key;
      if (keptKeys.size() < kKeptKeys) keptKeys.push_back(*key);
    }
  }

  static bool isEnd(const Key& key) {
    return key.kind == Key::Kind::kBreak || key.kind == Key::Kind::kSignal || key.kind == Key::Kind::kFailed;
  }

  // Gives `key` to the program; an end starts the time its writes may take.
  static Key handOut(Key key) {
    if (isEnd(key)) beginEnd();
    return key;
  }

  // After a read that found nothing although the terminal was readable:
  // whether it still is, with nothing to read. That is the end of the input;
  // a read of a byte that makes no character leaves nothing readable.
  static bool endOfInput() {
    int pending = 0;
    return inputWaits() && ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0;
  }

  // Reads one byte or function key and decodes it. Input the wait saw is
  // read at once, in one read. Otherwise the read does not wait: what it
  // finds is in the library's own buffer, or follows an Escape within the
  // library's wait for the rest of a key; only the rest of a key the
  // library does not wait for is waited for as long.
  DecodedKey readAndDecode(bool afterWait) {
    wtimeout(keyWindow, afterWait ? -1 : decoder.waitsForRest() ? get_escdelay() : 0);
    const int typed = wgetch(keyWindow);
    const int got = typed == ERR ? ERR : typed >= KEY_MIN ? KEY_CODE_YES : OK;
    if (got == ERR && afterWait && endOfInput()) return {DecodedKey::Action::kKey, Key::of(Key::Kind::kFailed, EIO)};
    const DecodedKey decoded = decoder.decode({got, static_cast<std::uint32_t>(typed)}, tooSmall);
    if (decoded.again) ungetch(typed);  // it ended the key before it: read again, on its own
    // The library reads a byte at a time and keeps what it read beyond a
    // key only after an Escape that starts no key of its own: once a plain
    // key or a whole function key came straight from the terminal, with
    // nothing held before, its buffer is empty.
    const bool straight = afterWait && !libraryMayHoldInput;
    libraryMayHoldInput = got != ERR && (decoded.again || !straight || (got == OK && typed == 27));
    return decoded;
  }

  // Whether two descriptors are the same terminal, whose hang-up each shows.
  static bool sameTerminal(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
           first.st_rdev == second.st_rdev;
  }

  // Whether the terminal has hung up.
  static bool hungUp(int fd) {
    pollfd probe{fd, 0, 0};
    return poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  std::optional<Refusal> takeOver(const char* type);
  std::optional<Refusal> startCurses(const char* type);
};

std::optional<Refusal> terminalRefusal() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return Refusal{0, "TERM is not set"};
  // The type as a refusal names it.
  const auto shown = [type] { return messageText(type); };
  int error = 0;
  // Reads the type's description only; the terminal itself is not touched.
  if (setupterm(type, STDOUT_FILENO, &error) != OK) {
    if (error == -1) return Refusal{0, std::string("no terminal database to look up '") + shown() + "' in"};
    return Refusal{0, std::string("unknown terminal type '") + shown() + "'"};
  }
  TERMINAL* description = cur_term;
  const bool addressable = canMoveCursor();
  del_curterm(description);
  if (!addressable) return Refusal{0, cannotMoveCursor(shown())};
  return std::nullopt;
}

// Each step leaves its inverse on the undo list, which the state runs in
// reverse on every way out, a failed set-up included. The handlers go in
// first: curses then leaves these signals alone. An end while the program
// is not in the terminal's foreground changes no setting of the terminal.
std::optional<Refusal> CursesTerminal::State::takeOver(const char* type) {
  if (!catchSignals()) return Refusal{static_cast<std::uint16_t>(errno), "cannot create a pipe"};
  undo.emplace_back([] { releaseSignals(); });
  undo.emplace_back([this] {
    // Keys typed ahead and never read would go to the shell, which would run
    // them as a command and keep them in its history. The last thing before
    // the terminal is given back, so nothing typed up to here is kept.
    if (tookTerminal && inForeground()) tcflush(STDIN_FILENO, TCIFLUSH);
  });
  haveOriginal = tcgetattr(STDIN_FILENO, &original) == 0;
  if (haveOriginal) {
    undo.emplace_back([this] {
      if (inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &original);
    });
  }
  // The library writes through a descriptor of its own, which an end whose
  // time is up can cut off without touching the standard output.
  output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  outputFile = output >= 0 ? fdopen(output, "w") : nullptr;
  if (outputFile == nullptr) {
    const int error = errno;
    if (output >= 0) close(output);
    return Refusal{static_cast<std::uint16_t>(error), "cannot set up the terminal output"};
  }
  setTerminalOutput(output);
  watchOutput = !sameTerminal(STDIN_FILENO, STDOUT_FILENO);
  undo.emplace_back([this] {
    setTerminalOutput(-1);
    std::fclose(outputFile);
    outputFile = nullptr;
  });
  return startCurses(type);
}

std::optional<Refusal> CursesTerminal::State::startCurses(const char* type) {
  // The type's description is read once, by curses itself. Curses keeps
  // what it would send to set the terminal up in its buffer until the first
  // refresh; a type refused here leaves it unsent, and the settings curses
  // changed are put back by the undo list.
  gCursesRecord = new_prescr();
  curses = newterm(nullptr, outputFile, stdin);
  if (curses == nullptr) return terminalRefusal().value_or(Refusal{0, "cannot set up the terminal"});
  if (!canMoveCursor()) return Refusal{0, cannotMoveCursor(messageText(type))};
  tookTerminal = true;
  undo.emplace_back([this] { giveCursesBack(); });
  setUpCurses();
  if (keyWindow == nullptr) return Refusal{0, "cannot set up the terminal"};
  prepareFaultRestore(blanking(), haveOriginal ? &original : nullptr);
  return std::nullopt;
}

CursesTerminal::CursesTerminal(int spareTopRows) : state_(std::make_unique<State>(spareTopRows)) {}

std::optional<Refusal> CursesTerminal::takeOver() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return Refusal{0, "TERM is not set"};
  // The terminal is driven in the user's own character set.
  std::setlocale(LC_ALL, "");
  state_->takeGlyphs(LocaleGlyphs::ofCurrentLocale());
  std::optional<Refusal> refusal = state_->takeOver(type);
  if (refusal) state_->giveBack();
  return refusal;
}

CursesTerminal::~CursesTerminal() = default;  // the state gives the terminal back

std::optional<Refusal> CursesTerminal::present(const Screen& screen) {
  if (state_->curses == nullptr) return outputRefusal(EIO);
  state_->takeModel(screen);
  // The terminal shows this very screen already: nothing to send. A hang-up
  // is seen by the next wait for a key.
  if (state_->upToDate()) return std::nullopt;
  // Keys typed ahead are read first, and the screen is painted once they
  // are all read: a burst of keys is painted once, when it ends.
  if (State::inputWaits()) {
    state_->paintOwed = true;
    return std::nullopt;
  }
  // Curses gives up on a failed write without saying so, leaving only the
  // error number behind; a terminal that takes no output is a failed console.
  // A terminal cut off for an end fails no console: the end is seen next.
  errno = 0;
  state_->paint();
  if (terminalCutOff()) return std::nullopt;
  if (const int error = errno; error == EIO || error == EPIPE || error == ENOSPC || error == ENXIO) {
    return outputRefusal(error);
  }
  return std::nullopt;
}

std::array<int, 2> CursesTerminal::wakeDescriptors() const { return {signalWakeDescriptor(), STDIN_FILENO}; }

std::optional<Key> CursesTerminal::pendingEnd() {
  State& state = *state_;
  // What woke the wait is read here; signals other than ends are dealt with
  // as at a key wait.
  drainSignalWakes();
  bool inputReady = false;
  std::optional<Key> end = state.takeSignals(inputReady);
  if (!end && (state.curses == nullptr || State::hungUp(STDIN_FILENO) || State::hungUp(STDOUT_FILENO))) {
    end = Key::of(Key::Kind::kFailed, EIO);
  }
  if (!end) end = state.keepTypedKeys();
  if (end) return State::handOut(*end);
  return std::nullopt;
}

Key CursesTerminal::nextKey() {
  State& state = *state_;
  if (state.curses == nullptr) return Key::of(Key::Kind::kFailed, EIO);
  if (!state.keptKeys.empty()) {
    const Key kept = state.keptKeys.front();
    state.keptKeys.pop_front();
    return kept;
  }
  bool inputReady = false;  // the wait saw input: a read takes it at once
  for (;;) {
    std::optional<Key> key = state.takeSignals(inputReady);
    if (!key && !inputReady && !state.libraryMayHoldInput && !state.decoder.waitsForRest()) {
      key = state.waitForInput(inputReady);
    } else if (!key) {
      key = state.readKey(inputReady);
    }
    if (key) return State::handOut(*key);
  }
}

std::optional<Key> CursesTerminal::nextKeyWithin(std::chrono::milliseconds limit) {
  state_->deadline = State::bootTime() + limit;
  state_->timedOut = false;
  const Key key = nextKey();
  state_->deadline.reset();
  if (state_->timedOut) return std::nullopt;
  return key;
}

}  // namespace veradozi
