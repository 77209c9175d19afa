// What the process sets up for itself around the terminal: the check that it
// runs in one, no core dumps, and the one list of the signals whose handling
// the program changes. The terminal catches its signals itself; a child
// process gets every one of them back in its ordinary state.
#pragma once

#include <array>
#include <csignal>

namespace veradozi {

// Caught by the terminal: the break key, requests to end (terminate,
// hang-up, quit), a resize, the suspend key and the continue after it.
inline constexpr std::array<int, 7> kCaughtSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};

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
