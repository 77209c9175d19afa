// The terminal's signal handlers and what they may do. A handler records the
// signal and wakes the key wait; everything else happens there, outside the
// handler, with three exceptions that cannot wait for it:
//
// - An end (the break, a request to end) gives the writes to the terminal
//   half a second: when that is up, the library's descriptor is cut off from
//   the terminal, so a terminal that takes no output (a stopped terminal
//   window, a pseudo-terminal nobody reads) cannot hold the end off.
// - A fault (segmentation fault, bus error, arithmetic fault, illegal
//   instruction, abort) cannot return to the program: its handler writes the
//   blanking prepared beforehand, gives back the terminal's settings, wipes
//   the secrets and lets the fault take its course.
// - Nothing is written while the program is not in the terminal's
//   foreground: a write or a change of settings there would stop it again.
#pragma once

#include <termios.h>

#include <csignal>
#include <optional>
#include <string_view>

#include "platform/process_setup.h"

namespace veradozi {

// Installs the handlers; false (and nothing installed) when the wake-up pipe
// cannot be made.
bool catchSignals();
// Puts back the handlers that were there before; safe to call more than once.
void releaseSignals();

// Readable when a signal has come; what woke it is read by drainSignalWakes.
int signalWakeDescriptor();
void drainSignalWakes();

// Flags the handlers set, read here without a call: they are asked about
// at every key.
namespace signal_flags {
// Set after a caught signal's own flag: while it is clear, none came.
extern volatile std::sig_atomic_t gAnySeen;
// Set once the terminal output is cut off.
extern volatile std::sig_atomic_t gCutOff;
}  // namespace signal_flags

// takeNextSignal once a signal came.
std::optional<CaughtSignal> takeSeenSignal();
// The next caught signal that came since it was last taken, in the order
// of kCaughtSignals; takes it. Nothing when none came: that answer costs one
// load, as it is asked before every key.
inline std::optional<CaughtSignal> takeNextSignal() {
  if (!signal_flags::gAnySeen) return std::nullopt;
  return takeSeenSignal();
}
// Forgets that `signo` came.
void forgetSignal(int signo);

// Starts the time the writes of an end may take (the break key, a request
// to end, a terminal gone); a signal that ends starts it by itself.
void beginEnd();
// Whether an end has begun.
bool endBegun();

// The descriptor the library writes the terminal through, or -1 once it is
// closed; an end whose time is up cuts it off.
void setTerminalOutput(int fd);
// Cuts the terminal output off now: from here on every write to it fails at
// once, and the library's changes of settings go nowhere.
void cutTerminalOff();
inline bool terminalCutOff() { return signal_flags::gCutOff != 0; }

// What a fault's handler writes and gives back: the bytes that blank the
// screen and restore the terminal, and the settings the program found (or
// nullptr when it found none). Bytes past the room kept for them are left out.
void prepareFaultRestore(std::string_view blanking, const termios* original);

// Whether the program's process group is the terminal's foreground group
// (or the terminal cannot say).
bool inForeground();

}  // namespace veradozi
