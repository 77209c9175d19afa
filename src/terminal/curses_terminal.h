// The real terminal, through ncursesw: paints the screen model at the
// top-left, turns typed keys into console keys, and owns the terminal's whole
// lifetime. takeOver takes the terminal (raw mode, keypad, signal handlers);
// destruction gives back exactly what was taken, on every way out.
// The suspend key (or a stop signal) gives it back for as long as the shell
// keeps the program stopped.
#pragma once

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

#include "platform/end_watch.h"
#include "screen/screen.h"
#include "screen/terminal.h"

namespace veradozi {

// Why the terminal that TERM names cannot show the program, or nothing when
// it can: TERM unset, a type the terminal database does not know, or a type
// that cannot move the cursor. Changes nothing on the terminal.
std::optional<Refusal> terminalRefusal();

class CursesTerminal final : public Terminal, public EndWatch {
 public:
  // `spareTopRows` is how many of the screen model's top rows the program
  // never writes: a terminal that many rows short still shows all it writes,
  // the model's top rows left off. Touches nothing yet.
  explicit CursesTerminal(int spareTopRows = 0);
  // Takes the terminal over. Gives the refusal when it cannot be set up,
  // first of all for the reasons terminalRefusal() gives, found from the one
  // reading of the type's description that curses makes; then nothing of the
  // terminal has been changed, and the terminal shows nothing and hands over
  // no key.
  std::optional<Refusal> takeOver();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  std::optional<Refusal> present(const Screen& screen) override;
  Key nextKey() override;
  std::optional<Key> nextKeyWithin(std::chrono::milliseconds limit) override;

  // The break key, requests to end and a terminal that has gone, for waits
  // other than the key wait; the keys typed meanwhile are kept for nextKey.
  std::array<int, 2> wakeDescriptors() const override;
  std::optional<Key> pendingEnd() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veradozi
