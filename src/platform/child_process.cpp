#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <source_location>
#include <utility>

#include "platform/failure.h"
#include "platform/process_setup.h"
#include "platform/secret_memory.h"
#include "platform/system_error.h"

extern char** environ;

namespace veradozi {

namespace {

constexpr std::size_t kKeptOutput = 4096;  // of each of the child's two outputs
constexpr std::chrono::milliseconds kPollStep{50};

// A pipe whose two ends are closed on exec and lie above the standard
// streams, so that placing one end on a standard stream of the child never
// meets itself. Gives 0 or the error number.
int makePipe(Descriptor& readEnd, Descriptor& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  for (int& fd : fds) {
    if (fd > STDERR_FILENO) continue;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    ::close(fd);
    fd = moved;
    if (moved < 0) {
      for (int other : fds) {
        if (other >= 0) ::close(other);
      }
      return error;
    }
  }
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return 0;
}

void setNonBlocking(const Descriptor& fd) {
  int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
}

// Takes what the pipe holds now; closes it at its end or on an error.
void drain(Descriptor& fd, std::string& kept) {
  std::array<char, 1024> buffer{};
  while (fd.isOpen()) {
    ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got > 0) {
      std::size_t room = kKeptOutput - std::min(kKeptOutput, kept.size());
      kept.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    fd.reset();
  }
}

// Stops the keeper, the child and whatever it started (they share the
// keeper's process group), and waits for the keeper's end.
void stopKeeper(pid_t keeper) {
  kill(-keeper, SIGKILL);
  kill(keeper, SIGKILL);
  int status = 0;
  while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
  }
}

// The keeper's parent-death signal.
constexpr int kProgramGone = SIGTERM;

void closeFrom(int lowest, int limit) {
  if (close_range(static_cast<unsigned>(lowest), ~0u, 0) == 0) return;
  for (int fd = lowest; fd < limit; ++fd) ::close(fd);
}

void ordinarySignal(int signo) {
  struct sigaction ordinary {};
  ordinary.sa_handler = SIG_DFL;
  sigemptyset(&ordinary.sa_mask);
  sigaction(signo, &ordinary, nullptr);
}

// Gives the child each signal the program catches or ignores in its
// ordinary state, and SIGCHLD, which whoever started the program may have
// left ignored.
void ordinarySignals() {
  for (const CaughtSignal& caught : kCaughtSignals) ordinarySignal(caught.signo);
  for (int signo : kIgnoredSignals) ordinarySignal(signo);
  ordinarySignal(SIGCHLD);
}

// In the keeper: the program has gone, so the child and all it started go.
void onProgramGone(int) { kill(0, SIGKILL); }

// Everything a child needs, made before the fork: between fork and exec only
// calls that are safe in a forked child are made.
struct Launch {
  const char* path;
  char* const* argv;
  int inputRead, outWrite, errWrite;  // above the standard streams
  int report;                         // closed on exec; gets errno when exec fails
  int fdLimit;
};

[[noreturn]] void failLaunch(int report, int error) {
  (void)!::write(report, &error, sizeof error);
  _exit(127);
}

// The child: its three streams on the pipes, nothing else of the program's
// open, every signal in its ordinary state; it dies with its keeper.
[[noreturn]] void runChild(const Launch& launch, pid_t keeper) {
  prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (getppid() != keeper) _exit(127);
  ordinarySignal(kProgramGone);
  restoreDumpFilterForExec();  // the program it runs dumps as it would elsewhere
  if (dup2(launch.inputRead, STDIN_FILENO) < 0 || dup2(launch.outWrite, STDOUT_FILENO) < 0 ||
      dup2(launch.errWrite, STDERR_FILENO) < 0) {
    failLaunch(launch.report, errno);
  }
  // Whatever else the program holds open (the terminal among it) stays there;
  // the report pipe closes on exec.
  for (int fd = STDERR_FILENO + 1; fd < launch.report; ++fd) ::close(fd);
  closeFrom(launch.report + 1, launch.fdLimit);
  execve(launch.path, launch.argv, environ);
  failLaunch(launch.report, errno);
}

// The keeper: leads a session of its own, starts the child in it, and ends
// the way the child ended. When the program dies first, the system sends it
// kProgramGone and the whole session's group is stopped.
[[noreturn]] void runKeeper(const Launch& launch, pid_t program) {
  setsid();
  ordinarySignals();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction gone {};
  gone.sa_handler = onProgramGone;
  sigemptyset(&gone.sa_mask);
  sigaction(kProgramGone, &gone, nullptr);
  prctl(PR_SET_PDEATHSIG, kProgramGone, 0, 0, 0);
  if (getppid() != program) kill(0, SIGKILL);  // the program went before the line above

  const pid_t keeper = getpid();
  pid_t running = fork();
  if (running < 0) failLaunch(launch.report, errno);
  if (running == 0) runChild(launch, keeper);
  closeFrom(0, launch.fdLimit);  // the pipes are the child's and the program's alone

  int status = 0;
  while (waitpid(running, &status, 0) < 0) {
    if (errno != EINTR) _exit(127);
  }
  if (WIFSIGNALED(status)) {
    const int signo = WTERMSIG(status);
    ordinarySignal(signo);
    kill(keeper, signo);
    _exit(128 + signo);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// Writes what is left of the input, as much as the pipe takes now.
void sendMore(Child& child, std::string_view input, Answer& answer) {
  ssize_t put = ::write(child.input.get(), input.data() + answer.sent, input.size() - answer.sent);
  if (put > 0) {
    answer.sent += static_cast<std::size_t>(put);
    if (answer.sent == input.size()) child.input.reset();  // the end of the input
  } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    answer.writeError = errno;
    child.input.reset();
  }
}

// Ends the program at once when the watch has seen an end; the child is
// stopped first.
void endIfAsked(EndWatch* ends, Child& child) {
  if (ends == nullptr) return;
  std::optional<Key> end = ends->pendingEnd();
  if (!end) return;
  child.stop();
  stopForEnd(*end, Location::of(std::source_location::current()));
}

// Waits up to `step` milliseconds on the child's pipes and on the watch's
// wake-ups (so an end is seen at once), then moves what is ready: more of
// the input to the child, and its words to the answer.
void exchangeOnce(Child& child, std::string_view input, Answer& answer, const std::array<int, 2>& wakes, int step) {
  std::array<pollfd, 5> waits{};
  std::array<Descriptor*, 5> owners{};
  nfds_t count = 0;
  const std::array<std::pair<Descriptor*, short>, 3> watched{
      {{&child.input, short{POLLOUT}}, {&child.output, short{POLLIN}}, {&child.errors, short{POLLIN}}}};
  for (auto [fd, events] : watched) {
    if (!fd->isOpen()) continue;
    waits[count] = pollfd{fd->get(), events, 0};
    owners[count++] = fd;
  }
  for (int wake : wakes) {
    if (wake < 0) continue;
    waits[count] = pollfd{wake, POLLIN, 0};
    owners[count++] = nullptr;
  }
  if (poll(waits.data(), count, step) < 0) return;  // a signal came: look again
  for (nfds_t i = 0; i < count; ++i) {
    if (waits[i].revents == 0 || owners[i] == nullptr) continue;
    if (owners[i] == &child.input) sendMore(child, input, answer);
    if (owners[i] == &child.output) drain(child.output, answer.output);
    if (owners[i] == &child.errors) drain(child.errors, answer.errors);
  }
}

}  // namespace

void Child::stop() {
  if (pid > 0 && !ended) stopKeeper(pid);
  ended = true;
}

namespace {

// startChild's work; gives 0 or the error number.
int startProcess(const std::string& path, const std::string& name, Child& child) {
  Descriptor inputRead, outWrite, errWrite, reportRead, reportWrite;
  if (int error = makePipe(inputRead, child.input); error != 0) return error;
  if (int error = makePipe(child.output, outWrite); error != 0) return error;
  if (int error = makePipe(child.errors, errWrite); error != 0) return error;
  if (int error = makePipe(reportRead, reportWrite); error != 0) return error;

  std::string argument0 = name;
  char* argv[] = {argument0.data(), nullptr};
  rlimit files{};
  const int fdLimit =
      getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? static_cast<int>(files.rlim_cur) : 65536;
  const Launch launch{path.c_str(), argv, inputRead.get(), outWrite.get(), errWrite.get(), reportWrite.get(), fdLimit};
  const pid_t program = getpid();
  const pid_t keeper = fork();
  if (keeper < 0) return errno;
  if (keeper == 0) runKeeper(launch, program);
  child.pid = keeper;

  // The report pipe comes to its end once the child runs; before that it
  // gets the reason the child could not be started.
  reportWrite.reset();
  int launchError = 0;
  ssize_t got;
  while ((got = ::read(reportRead.get(), &launchError, sizeof launchError)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof launchError)) {
    child.stop();
    return launchError;
  }
  setNonBlocking(child.input);
  setNonBlocking(child.output);
  setNonBlocking(child.errors);
  return 0;  // the child's ends close here; it holds its own copies
}

}  // namespace

std::optional<Refusal> startChild(const std::string& path, const std::string& name, Child& child) {
  const int error = startProcess(path, name, child);
  if (error == 0) return std::nullopt;
  Refusal refusal = describeSystemError(error);
  refusal.reason = name + ": " + refusal.reason;
  return refusal;
}

Answer handOver(Child& child, std::string_view input, SteadyClock::time_point deadline, EndWatch* ends) {
  Answer answer;
  if (input.empty()) child.input.reset();
  const std::array<int, 2> wakes = ends != nullptr ? ends->wakeDescriptors() : std::array<int, 2>{-1, -1};
  for (;;) {
    endIfAsked(ends, child);
    pid_t reaped = waitpid(child.pid, &answer.status, WNOHANG);
    if (reaped == child.pid || (reaped < 0 && errno != EINTR)) {
      if (reaped < 0) answer.status = 0;
      answer.ended = true;
      child.ended = true;
      drain(child.output, answer.output);
      drain(child.errors, answer.errors);
      return answer;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return answer;
    exchangeOnce(child, input, answer, wakes, static_cast<int>(std::min(left, kPollStep).count()));
  }
}

}  // namespace veradozi
