// The print spooler as the program's printer: one child process per job,
// started with posix_spawn in a session of its own, so that it has no
// terminal to write to or to read from. It reads the job from a pipe; what it
// says on its standard output ("request id is ...") and error is collected
// through two more pipes and used only as the reason of a refusal.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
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

// The full path of an executable `name` in a directory of PATH, or nothing.
std::optional<std::string> findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string search = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    std::size_t end = search.find(':', start);
    std::string dir = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";  // an empty entry names the current directory
    std::string candidate = dir + "/" + std::string(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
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

// Ownership of the spawn settings, given back on every way out.
struct SpawnSettings {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};

  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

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

// A running spooler and the program's ends of its three pipes.
struct Child {
  pid_t pid = 0;
  Fd input, output, errors;
};

// Starts `spooler` reading `child.input` and writing to `child.output` and
// `child.errors`, in a session of its own, with nothing else of the program's
// open and every signal in its ordinary state (the program ignores SIGPIPE
// and catches some others). Gives 0 or the error number.
int startSpooler(const Spooler& spooler, Child& child) {
  Fd jobRead, outWrite, errWrite;
  if (int error = makePipe(jobRead, child.input); error != 0) return error;
  if (int error = makePipe(child.output, outWrite); error != 0) return error;
  if (int error = makePipe(child.errors, errWrite); error != 0) return error;

  SpawnSettings settings;
  posix_spawn_file_actions_adddup2(&settings.actions, jobRead.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&settings.actions, outWrite.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&settings.actions, errWrite.get(), STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Whatever else the program holds open (the terminal among it) stays here.
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1);
#endif
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signo : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCHLD}) sigaddset(&defaults, signo);
  posix_spawnattr_setsigmask(&settings.attributes, &none);
  posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags = static_cast<short>(flags | POSIX_SPAWN_SETSID);  // no controlling terminal
#else
  flags = static_cast<short>(flags | POSIX_SPAWN_SETPGROUP);
#endif
  posix_spawnattr_setflags(&settings.attributes, flags);

  std::string argument0 = spooler.name;
  char* argv[] = {argument0.data(), nullptr};
  if (int error = posix_spawn(&child.pid, spooler.path.c_str(), &settings.actions, &settings.attributes, argv, environ);
      error != 0) {
    return error;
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

// Hands over the job and collects the spooler's words until it ends or the
// deadline passes. Its ending is looked for at every step, so a helper it
// leaves behind holding the pipes does not keep the program waiting.
Answer handOver(Child& child, std::string_view job, SteadyClock::time_point deadline) {
  Answer answer;
  if (job.empty()) child.input.reset();
  for (;;) {
    pid_t reaped = waitpid(child.pid, &answer.status, WNOHANG);
    if (reaped == child.pid || (reaped < 0 && errno != EINTR)) {
      if (reaped < 0) answer.status = 0;
      answer.ended = true;
      drain(child.output, answer.output);
      drain(child.errors, answer.errors);
      return answer;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return answer;
    const int step = static_cast<int>(std::min(left, kPollStep).count());

    std::array<pollfd, 3> waits{};
    std::array<Fd*, 3> owners{};
    nfds_t count = 0;
    const std::array<std::pair<Fd*, short>, 3> watched{
        {{&child.input, short{POLLOUT}}, {&child.output, short{POLLIN}}, {&child.errors, short{POLLIN}}}};
    for (auto [fd, events] : watched) {
      if (!fd->isOpen()) continue;
      waits[count] = pollfd{fd->get(), events, 0};
      owners[count++] = fd;
    }
    if (count == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(step));
      continue;
    }
    if (poll(waits.data(), count, step) < 0) continue;  // a signal came: look again
    for (nfds_t i = 0; i < count; ++i) {
      if (waits[i].revents == 0) continue;
      if (owners[i] == &child.input) sendMore(child, job, answer);
      if (owners[i] == &child.output) drain(child.output, answer.output);
      if (owners[i] == &child.errors) drain(child.errors, answer.errors);
    }
  }
}

// Stops the spooler and whatever it started, and waits for its end.
void stopSpooler(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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

  Answer answer = handOver(child, job, SteadyClock::now() + patience_);
  if (!answer.ended) {
    stopSpooler(child.pid);
    const long long seconds = (patience_.count() + 999) / 1000;
    return refused(withCode(spooler->name + " did not answer within " + std::to_string(seconds) +
                                (seconds == 1 ? " second" : " seconds"),
                            deviceFailure(device_error::kNotReady)));
  }
  return verdict(spooler->name, answer, job.size());
}

}  // namespace veradozi
