/*
 * Checks for a terminal and changes settings that hold for the whole process.
 */
#include "platform/process_setup.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace veradozi {

bool standardStreamsAreTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

void setUpProcess() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  // A core limit of zero does not stop a dump piped to a handler program; this flag does.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  for (int signo : kIgnoredSignals) std::signal(signo, SIG_IGN);
}

}  // namespace veradozi
