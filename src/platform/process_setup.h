// What the process sets up for itself around the terminal: the check that it
// runs in one, no core dumps, and the one list of the signals whose handling
// the program changes. The terminal catches its signals itself; a child
// process gets every one of them back in its ordinary state.
#pragma once

#include <array>
#include <csignal>

namespace veradozi {

// What a caught signal means to the program.
enum class SignalRole {
  kBreak,     // the break key, sent as an interrupt
  kEnd,       // a request to end: the screen is blanked, the terminal given back
  kResize,    // the terminal changed size
  kSuspend,   // the suspend key, sent as a signal
  kContinue,  // the continue after a stop
  kCrash,     // a fault: the terminal is given back from the handler itself
};

struct CaughtSignal {
  int signo;
  SignalRole role;
};

// Caught by the terminal: the ends a user, a shell or the system sends, the
// faults, and job control, so that no end of those leaves the screen as it
// was. SIGALRM is also the terminal's own timer for how long the writes of
// an end may take; the terminal tells the two apart.
inline constexpr std::array<CaughtSignal, 18> kCaughtSignals = {{
    {SIGINT, SignalRole::kBreak},
    {SIGTERM, SignalRole::kEnd},
    {SIGHUP, SignalRole::kEnd},
    {SIGQUIT, SignalRole::kEnd},
    {SIGUSR1, SignalRole::kEnd},
    {SIGUSR2, SignalRole::kEnd},
    {SIGALRM, SignalRole::kEnd},
    {SIGVTALRM, SignalRole::kEnd},
    {SIGPROF, SignalRole::kEnd},
    {SIGXCPU, SignalRole::kEnd},
    {SIGWINCH, SignalRole::kResize},
    {SIGTSTP, SignalRole::kSuspend},
    {SIGCONT, SignalRole::kContinue},
    {SIGSEGV, SignalRole::kCrash},
    {SIGBUS, SignalRole::kCrash},
    {SIGFPE, SignalRole::kCrash},
    {SIGILL, SignalRole::kCrash},
    {SIGABRT, SignalRole::kCrash},
}};

// Ignored for the whole run: output to a print spooler that has gone away,
// and a file written past the size limit, are failed writes, not reasons to
// die.
inline constexpr std::array<int, 2> kIgnoredSignals = {SIGPIPE, SIGXFSZ};

// True when both standard input and standard output are terminals.
bool standardStreamsAreTerminal();

// Makes the process ready to take the terminal over: no core dumps, which
// would hold the code word in the clear, and the ignored signals ignored.
void setUpProcess();

}  // namespace veradozi
