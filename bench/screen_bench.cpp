// Drawing the form screen into the screen model, and presenting models to
// the real curses renderer on a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "screen/screen.h"
#include "shell/form_screen.h"
#include "support/test_platform.h"
#include "terminal/curses_terminal.h"

namespace veradozi {
namespace {

// The form screen as the command loop draws it, up to its wait for a key.
void BM_ShowFormIntoModel(benchmark::State& state) {
  testing::TestPlatform t;
  for (auto _ : state) {
    t.terminal.type("z");
    showForm(t.state, t.platform);
    t.terminal.shown.clear();
    benchmark::DoNotOptimize(t.console.screen());
  }
}
BENCHMARK(BM_ShowFormIntoModel);

// Standard input and output on a pty of 80x25 for as long as it lives, with
// a thread reading (and counting) whatever the terminal is sent.
class PtyStandardStreams {
 public:
  PtyStandardStreams() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    std::fflush(stdout);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    reader_ = std::thread([this] {
      char buffer[4096];
      ssize_t got;
      while ((got = read(master_, buffer, sizeof buffer)) > 0) bytes_ += got;
    });
    ok_ = true;
  }
  ~PtyStandardStreams() {
    if (!ok_) return;
    std::fflush(stdout);
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    close(slave_);  // the reader sees the end
    reader_.join();
    close(master_);
  }
  bool ok() const { return ok_; }
  long bytes() const { return bytes_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  int savedIn_ = -1;
  int savedOut_ = -1;
  bool ok_ = false;
  std::atomic<long> bytes_{0};
  std::thread reader_;
};

Screen filledScreen(char fill) {
  Screen screen;
  for (int row = 1; row <= Screen::kRows; ++row) {
    screen.moveCursor(1, row);
    for (int column = 1; column < Screen::kColumns; ++column) screen.put(static_cast<unsigned char>(fill));
  }
  screen.moveCursor(10, 18);
  return screen;
}

enum Change { kNothing, kOneCell, kEveryCell };

// Presents to the curses renderer: the same model again (a key that changed
// nothing), a model with one cell changed (a typed key), or a model that
// differs in every cell (a new screen).
void BM_CursesPresent(benchmark::State& state) {
  const auto change = static_cast<Change>(state.range(0));
  long bytesBefore = 0;
  long bytesAfter = 0;
  {
    PtyStandardStreams pty;
    if (!pty.ok()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    CursesTerminal terminal;
    if (terminal.takeOver()) {
      state.SkipWithError("the pseudo-terminal cannot be taken over");
      return;
    }
    Screen screens[2] = {filledScreen('a'), filledScreen('a')};
    if (change == kEveryCell) screens[1] = filledScreen('b');
    if (change == kOneCell) {
      screens[1].moveCursor(10, 18);
      screens[1].put('b');
    }
    terminal.present(screens[0]);
    bytesBefore = pty.bytes();
    std::size_t i = 0;
    for (auto _ : state) {
      i ^= 1;
      benchmark::DoNotOptimize(terminal.present(screens[i]));
    }
    bytesAfter = pty.bytes();
  }
  state.counters["bytes_out"] =
      benchmark::Counter(static_cast<double>(bytesAfter - bytesBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CursesPresent)->ArgName("change")->Arg(kNothing)->Arg(kOneCell)->Arg(kEveryCell);

}  // namespace
}  // namespace veradozi
