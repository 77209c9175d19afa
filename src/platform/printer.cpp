// The print spooler as the program's printer: one spooler process per job,
// run as a child process (see child_process.h). It reads the job from a
// pipe; what it says on its standard output ("request id is ...") and error
// is used only as the reason of a refusal.
#include "platform/printer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/child_process.h"
#include "platform/failure.h"
#include "platform/system_error.h"

namespace veradozi {

namespace {

constexpr std::size_t kReasonLength = 160;  // of the spooler's words in a reason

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

// A refusal of the device, with its device error number.
Refusal deviceRefusal(std::uint16_t deviceError, std::string words) {
  return Refusal{static_cast<std::uint16_t>(failure_code::kDeviceError + deviceError), std::move(words)};
}

Refusal systemRefusal(const std::string& spooler, int errorNumber) {
  Refusal refusal = describeSystemError(errorNumber);
  refusal.reason = spooler + ": " + refusal.reason;
  return refusal;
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

std::optional<Refusal> verdict(const std::string& spooler, const Answer& answer, std::size_t jobSize) {
  if (WIFSIGNALED(answer.status)) {
    return deviceRefusal(device_error::kGeneralFailure, spooler + ": " + strsignal(WTERMSIG(answer.status)));
  }
  if (WIFEXITED(answer.status) && WEXITSTATUS(answer.status) != 0) {
    std::string words = firstWords(answer.errors);
    if (words.empty()) words = firstWords(answer.output);
    if (words.empty()) words = spooler + " ended with status " + std::to_string(WEXITSTATUS(answer.status));
    return deviceRefusal(device_error::kNotReady, words);
  }
  if (answer.sent < jobSize) {
    return deviceRefusal(device_error::kWriteFault,
                         spooler + ": " + std::strerror(answer.writeError != 0 ? answer.writeError : EPIPE));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> SpoolerPrinter::printJob(std::string_view job) {
  std::optional<Spooler> spooler = findSpooler();
  if (!spooler) return systemRefusal("lp", ENOENT);

  Child child;
  if (std::optional<Refusal> refusal = startChild(spooler->path, spooler->name, child)) return refusal;

  Answer answer = handOver(child, job, SteadyClock::now() + patience_, ends_);
  if (!answer.ended) {
    child.stop();
    const long long seconds = (patience_.count() + 999) / 1000;
    return deviceRefusal(device_error::kNotReady, spooler->name + " did not answer within " + std::to_string(seconds) +
                                                      (seconds == 1 ? " second" : " seconds"));
  }
  return verdict(spooler->name, answer, job.size());
}

}  // namespace veradozi
