#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/process_setup.h"
#include "platform/secret_memory.h"

namespace veradozi {

namespace signal_flags {
volatile std::sig_atomic_t gAnySeen = 0;
volatile std::sig_atomic_t gCutOff = 0;
}  // namespace signal_flags

namespace {

// How long the writes of an end may take before they are skipped.
constexpr long kEndGraceNanoseconds = 500'000'000;

volatile std::sig_atomic_t gSignalSeen[NSIG] = {};
volatile std::sig_atomic_t gEndBegun = 0;
volatile std::sig_atomic_t gTerminalOutput = -1;

// Made before the handlers go in; the handlers only use them.
struct HandlerState {
  bool installed = false;
  int wakeRead = -1, wakeWrite = -1;
  int nowhere = -1;  // a pipe with no reader: every write to it fails at once
  timer_t grace{};
  bool haveGrace = false;
  std::array<bool, NSIG> ends{};  // the signals that end the program
  std::array<struct sigaction, kCaughtSignals.size()> before{};
  std::array<struct sigaction, NSIG> beforeFault{};
  std::array<char, 4096> blanking{};
  volatile std::sig_atomic_t blankingLength = 0;
  termios original{};
  volatile std::sig_atomic_t haveOriginal = 0;
};
HandlerState gState;

void startGrace() {
  if (gEndBegun) return;
  gEndBegun = 1;
  if (!gState.haveGrace) return;
  itimerspec once{};
  once.it_value.tv_nsec = kEndGraceNanoseconds;
  timer_settime(gState.grace, 0, &once, nullptr);
}

void wakeTheWait() {
  if (gState.wakeWrite < 0) return;
  char byte = 1;
  (void)!write(gState.wakeWrite, &byte, 1);
}

void onSignal(int signo, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (signo == SIGALRM && info != nullptr && info->si_code == SI_TIMER) {
    cutTerminalOff();  // the end's time is up: what the terminal has not taken is skipped
  } else if (signo > 0 && signo < NSIG) {
    gSignalSeen[signo] = 1;
    signal_flags::gAnySeen = 1;
    if (gState.ends[static_cast<std::size_t>(signo)]) startGrace();
  }
  wakeTheWait();
  errno = savedErrno;
}

// Writes what it can of `bytes`; a write that fails (a cut-off output among
// them) ends it.
void writeOut(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t put = write(fd, bytes, length);
    if (put > 0) {
      bytes += put;
      length -= static_cast<std::size_t>(put);
    } else if (put < 0 && errno != EINTR) {
      return;
    }
  }
}

void onFault(int signo) {
  if (inForeground() && gTerminalOutput >= 0) {
    startGrace();  // a terminal that takes nothing holds the fault off no longer than an end
    writeOut(gTerminalOutput, gState.blanking.data(), static_cast<std::size_t>(gState.blankingLength));
    if (gState.haveOriginal) tcsetattr(STDIN_FILENO, TCSANOW, &gState.original);
  }
  wipeSecretsNow();
  // The fault takes its course as it would have without the program's
  // handler: the one before it, or the system's.
  sigaction(signo, &gState.beforeFault[static_cast<std::size_t>(signo)], nullptr);
  raise(signo);
}

bool makePipes() {
  int wake[2];
  int nowhere[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (pipe2(nowhere, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(wake[0]);
    close(wake[1]);
    return false;
  }
  close(nowhere[0]);
  gState.wakeRead = wake[0];
  gState.wakeWrite = wake[1];
  gState.nowhere = nowhere[1];
  return true;
}

void makeGraceTimer() {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  gState.haveGrace = timer_create(CLOCK_MONOTONIC, &event, &gState.grace) == 0;
}

}  // namespace

bool catchSignals() {
  if (gState.installed) return true;
  if (!makePipes()) return false;
  makeGraceTimer();
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    const CaughtSignal caught = kCaughtSignals[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (caught.role == SignalRole::kCrash) {
      action.sa_handler = onFault;
    } else {
      action.sa_sigaction = onSignal;
      action.sa_flags = SA_SIGINFO;  // no restart: a signal must end the wait
    }
    gState.ends[static_cast<std::size_t>(caught.signo)] =
        caught.role == SignalRole::kBreak || caught.role == SignalRole::kEnd;
    sigaction(caught.signo, &action, &gState.before[i]);
    gState.beforeFault[static_cast<std::size_t>(caught.signo)] = gState.before[i];
  }
  gState.installed = true;
  return true;
}

void releaseSignals() {
  if (!gState.installed) return;
  // The timer goes first: once the handlers are the old ones, its signal
  // would end the program by itself.
  if (gState.haveGrace) timer_delete(gState.grace);
  gState.haveGrace = false;
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    sigaction(kCaughtSignals[i].signo, &gState.before[i], nullptr);
  }
  for (int* fd : {&gState.wakeRead, &gState.wakeWrite, &gState.nowhere}) {
    close(*fd);
    *fd = -1;
  }
  gState.blankingLength = 0;
  gState.haveOriginal = 0;
  gState.installed = false;
}

int signalWakeDescriptor() { return gState.wakeRead; }

void drainSignalWakes() {
  if (gState.wakeRead < 0) return;
  char drain[64];
  while (read(gState.wakeRead, drain, sizeof drain) > 0) {
  }
}

std::optional<CaughtSignal> takeSeenSignal() {
  // Cleared before the look: a signal that comes during it sets it again.
  signal_flags::gAnySeen = 0;
  for (const CaughtSignal& caught : kCaughtSignals) {
    if (!gSignalSeen[caught.signo]) continue;
    gSignalSeen[caught.signo] = 0;
    signal_flags::gAnySeen = 1;  // others may have come too: the next call looks again
    return caught;
  }
  return std::nullopt;
}

void forgetSignal(int signo) { gSignalSeen[signo] = 0; }

void beginEnd() { startGrace(); }

bool endBegun() { return gEndBegun != 0; }

void setTerminalOutput(int fd) { gTerminalOutput = fd; }

void cutTerminalOff() {
  const int output = gTerminalOutput;
  if (output >= 0 && gState.nowhere >= 0) (void)dup3(gState.nowhere, output, O_CLOEXEC);
  signal_flags::gCutOff = 1;
}

void prepareFaultRestore(std::string_view blanking, const termios* original) {
  gState.blankingLength = 0;  // a fault while this changes writes nothing
  if (original != nullptr) {
    gState.original = *original;
    gState.haveOriginal = 1;
  }
  const std::size_t length = std::min(blanking.size(), gState.blanking.size());
  std::memcpy(gState.blanking.data(), blanking.data(), length);
  gState.blankingLength = static_cast<std::sig_atomic_t>(length);
}

bool inForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

}  // namespace veradozi
