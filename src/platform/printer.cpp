// The print spooler as the program's printer: one spooler process per job,
// run under a keeper process in a session of its own, so that it has no
// terminal to write to or to read from. It reads the job from a pipe; what it
// says on its standard output ("request id is ...") and error is collected
// through two more pipes and used only as the reason of a refusal.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <source_location>
#include <utility>

#include "platform/failure.h"
#include "platform/system_error.h"

extern char** environ;

namespace veradozi {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kKeptOutput = 4096;   // of each of the spooler's two outputs
constexpr std::size_t kReasonLength = 160;  // of the spooler's words in a reason
constexpr std::chrono::milliseconds kPollStep{50};

class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A pipe whose two ends are closed on exec and lie above the standard
// streams, so that placing one end on a standard stream of the child never
// meets itself. Gives 0 or the error number.
int makePipe(Fd& readEnd, Fd& writeEnd) {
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

void setNonBlocking(const Fd& fd) {
  int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
}

// The full path of an executable `name` in an absolute directory of PATH, or
// nothing. Empty and relative entries are passed over: they name the working
// directory, or a place below it.
std::optional<std::string> findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string search = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    std::size_t end = search.find(':', start);
    std::string dir = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.starts_with('/')) {
      std::string candidate = dir + "/" + std::string(name);
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

std::string withCode(std::string words, std::uint16_t code) {
  return words + " (error " + std::to_string(code) + ")";
}

std::uint16_t deviceFailure(std::uint16_t deviceError) {
  return static_cast<std::uint16_t>(failure_code::kDeviceError + deviceError);
}

PrintResult refused(std::string reason) { return PrintResult{false, std::move(reason)}; }

PrintResult systemRefusal(const std::string& spooler, int errorNumber) {
  return refused(spooler + ": " + describeSystemError(errorNumber).reason);
}

// The first line of `output` that holds more than spaces, with control
// characters turned into spaces (the words are written on the form screen).
std::string firstWords(const std::string& output) {
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    for (char& c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) c = ' ';
    }
    std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) {
      std::size_t last = line.find_last_not_of(' ');
      line = line.substr(first, last - first + 1);
      if (line.size() > kReasonLength) line.resize(kReasonLength);
      return line;
    }
    start = end + 1;
  }
  return "";
}

// Takes what the pipe holds now; closes it at its end or on an error.
void drain(Fd& fd, std::string& kept) {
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

struct Spooler {
  std::string name;  // as the user knows it: lp or lpr
  std::string path;
};

std::optional<Spooler> findSpooler() {
  for (const char* name : {"lp", "lpr"}) {
    if (std::optional<std::string> path = findOnPath(name)) return Spooler{name, *path};
  }
  return std::nullopt;
}

// Stops the keeper, the spooler and whatever it started (they share the
// keeper's process group), and waits for the keeper's end.
void stopSpooler(pid_t keeper) {
  kill(-keeper, SIGKILL);
  kill(keeper, SIGKILL);
  int status = 0;
  while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
  }
}

// A running spooler, through its keeper, and the program's ends of its three
// pipes. A spooler still running when this goes (the print was given up, or
// the program is ending) is stopped with all it started.
struct Child {
  pid_t pid = 0;  // the keeper; its process group holds the spooler
  bool ended = false;
  Fd input, output, errors;

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  void stop() {
    if (pid > 0 && !ended) stopSpooler(pid);
    ended = true;
  }
};

// The signals the program catches or ignores: the spooler gets each of them
// in its ordinary state.
constexpr std::array<int, 7> kProgramSignals = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCHLD};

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

// In the keeper: the program has gone, so the spooler and all it started go.
void onProgramGone(int) { kill(0, SIGKILL); }

// Everything a child needs, made before the fork: between fork and exec only
// calls that are safe in a forked child are made.
struct Launch {
  const char* path;
  char* const* argv;
  int jobRead, outWrite, errWrite;  // above the standard streams
  int report;                       // closed on exec; gets errno when exec fails
  int fdLimit;
};

[[noreturn]] void failLaunch(int report, int error) {
  (void)!::write(report, &error, sizeof error);
  _exit(127);
}

// The spooler: its three streams on the pipes, nothing else of the program's
// open, every signal in its ordinary state; it dies with its keeper.
[[noreturn]] void runSpooler(const Launch& launch, pid_t keeper) {
  prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (getppid() != keeper) _exit(127);
  ordinarySignal(kProgramGone);
  if (dup2(launch.jobRead, STDIN_FILENO) < 0 || dup2(launch.outWrite, STDOUT_FILENO) < 0 ||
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

// The keeper: leads a session of its own, starts the spooler in it, and ends
// the way the spooler ended. When the program dies first, the system sends it
// kProgramGone and the whole session's group is stopped.
[[noreturn]] void runKeeper(const Launch& launch, pid_t program) {
  setsid();
  for (int signo : kProgramSignals) ordinarySignal(signo);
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
  pid_t spooler = fork();
  if (spooler < 0) failLaunch(launch.report, errno);
  if (spooler == 0) runSpooler(launch, keeper);
  closeFrom(0, launch.fdLimit);  // the pipes are the spooler's and the program's alone

  int status = 0;
  while (waitpid(spooler, &status, 0) < 0) {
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

// Starts `spooler` through its keeper, reading `child.input` and writing to
// `child.output` and `child.errors`. Gives 0 or the error number.
int startSpooler(const Spooler& spooler, Child& child) {
  Fd jobRead, outWrite, errWrite, reportRead, reportWrite;
  if (int error = makePipe(jobRead, child.input); error != 0) return error;
  if (int error = makePipe(child.output, outWrite); error != 0) return error;
  if (int error = makePipe(child.errors, errWrite); error != 0) return error;
  if (int error = makePipe(reportRead, reportWrite); error != 0) return error;

  std::string argument0 = spooler.name;
  char* argv[] = {argument0.data(), nullptr};
  rlimit files{};
  const int fdLimit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536
                          ? static_cast<int>(files.rlim_cur)
                          : 65536;
  const Launch launch{spooler.path.c_str(), argv,    jobRead.get(), outWrite.get(), errWrite.get(),
                      reportWrite.get(),    fdLimit};
  const pid_t program = getpid();
  const pid_t keeper = fork();
  if (keeper < 0) return errno;
  if (keeper == 0) runKeeper(launch, program);
  child.pid = keeper;

  // The report pipe comes to its end once the spooler runs; before that it
  // gets the reason the spooler could not be started.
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

// What came of handing a job to the spooler.
struct Answer {
  bool ended = false;  // false: still running at the deadline
  int status = 0;      // as waitpid gives it, once ended
  std::size_t sent = 0;
  int writeError = 0;  // EPIPE when the spooler went without reading it all
  std::string output, errors;
};

// Writes what is left of the job, as much as the pipe takes now.
void sendMore(Child& child, std::string_view job, Answer& answer) {
  ssize_t put = ::write(child.input.get(), job.data() + answer.sent, job.size() - answer.sent);
  if (put > 0) {
    answer.sent += static_cast<std::size_t>(put);
    if (answer.sent == job.size()) child.input.reset();  // the end of the job
  } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    answer.writeError = errno;
    child.input.reset();
  }
}

// Ends the program at once when the watch has seen an end; the spooler is
// stopped first.
void endIfAsked(EndWatch* ends, Child& child) {
  if (ends == nullptr) return;
  std::optional<Key> end = ends->pendingEnd();
  if (!end) return;
  child.stop();
  if (end->kind == Key::Kind::kSignal) throw StopProgram{128 + end->code, "", end->code};
  stopWithReport(static_cast<std::uint16_t>(end->code != 0 ? end->code : failure_code::kDeviceError),
                 Location::of(std::source_location::current()));
}

// Hands over the job and collects the spooler's words until it ends or the
// deadline passes. Its ending is looked for at every step, so a helper it
// leaves behind holding the pipes does not keep the program waiting.
Answer handOver(Child& child, std::string_view job, SteadyClock::time_point deadline, EndWatch* ends) {
  Answer answer;
  if (job.empty()) child.input.reset();
  const int wake = ends != nullptr ? ends->wakeDescriptor() : -1;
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
    const int step = static_cast<int>(std::min(left, kPollStep).count());

    // The spooler's pipes, and the watch's wake-up so an end is seen at once.
    std::array<pollfd, 4> waits{};
    std::array<Fd*, 4> owners{};
    nfds_t count = 0;
    const std::array<std::pair<Fd*, short>, 3> watched{
        {{&child.input, short{POLLOUT}}, {&child.output, short{POLLIN}}, {&child.errors, short{POLLIN}}}};
    for (auto [fd, events] : watched) {
      if (!fd->isOpen()) continue;
      waits[count] = pollfd{fd->get(), events, 0};
      owners[count++] = fd;
    }
    if (wake >= 0) {
      waits[count] = pollfd{wake, POLLIN, 0};
      owners[count++] = nullptr;
    }
    if (poll(waits.data(), count, step) < 0) continue;  // a signal came: look again
    for (nfds_t i = 0; i < count; ++i) {
      if (waits[i].revents == 0 || owners[i] == nullptr) continue;
      if (owners[i] == &child.input) sendMore(child, job, answer);
      if (owners[i] == &child.output) drain(child.output, answer.output);
      if (owners[i] == &child.errors) drain(child.errors, answer.errors);
    }
  }
}

PrintResult verdict(const std::string& spooler, const Answer& answer, std::size_t jobSize) {
  if (WIFSIGNALED(answer.status)) {
    return refused(withCode(spooler + ": " + strsignal(WTERMSIG(answer.status)),
                            deviceFailure(device_error::kGeneralFailure)));
  }
  if (WIFEXITED(answer.status) && WEXITSTATUS(answer.status) != 0) {
    std::string words = firstWords(answer.errors);
    if (words.empty()) words = firstWords(answer.output);
    if (words.empty()) words = spooler + " ended with status " + std::to_string(WEXITSTATUS(answer.status));
    return refused(withCode(words, deviceFailure(device_error::kNotReady)));
  }
  if (answer.sent < jobSize) {
    return refused(withCode(spooler + ": " + std::strerror(answer.writeError != 0 ? answer.writeError : EPIPE),
                            deviceFailure(device_error::kWriteFault)));
  }
  return PrintResult{};
}

}  // namespace

PrintResult SpoolerPrinter::printJob(std::string_view job) {
  std::optional<Spooler> spooler = findSpooler();
  if (!spooler) return systemRefusal("lp", ENOENT);

  Child child;
  if (int error = startSpooler(*spooler, child); error != 0) return systemRefusal(spooler->name, error);

  Answer answer = handOver(child, job, SteadyClock::now() + patience_, ends_);
  if (!answer.ended) {
    child.stop();
    const long long seconds = (patience_.count() + 999) / 1000;
    return refused(withCode(spooler->name + " did not answer within " + std::to_string(seconds) +
                                (seconds == 1 ? " second" : " seconds"),
                            deviceFailure(device_error::kNotReady)));
  }
  return verdict(spooler->name, answer, job.size());
}

}  // namespace veradozi
