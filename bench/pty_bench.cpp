// Typing through a pseudo-terminal: starts a program on a pty of 80x25,
// waits for its prompt, then types keys one at a time, as a person does:
// each key only once the program waits again. The same keys go to the bare
// ncurses echo loop, and the report gives what one key costs each of them and
// the ratio: processor time (user + system, from the child's resource usage),
// system calls (counted by strace attached for the keys alone) and the peak
// resident memory of the run.
//
//   veradozi_pty_bench PROGRAM BARE_ECHO [KEYS [RUNS]]
//
// The processor time of one key is (time of a run with KEYS keys - time of a
// run with none) / KEYS, each the median of RUNS runs, so start-up and the
// end are left out. Figures only; nothing here passes or fails.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Target {
  std::string name;
  std::string path;
  std::string readyText;  // on the screen once the prompt waits ("" for none)
};

struct Scenario {
  std::string name;
  std::string description;
  std::string keys;  // one byte per key
};

struct Outcome {
  double cpuSeconds = 0;
  long bytesOut = 0;  // sent to the terminal while the keys were typed
  long maxRssKb = 0;
  long promptRssKb = 0;     // resident at the prompt, before the first key
  long promptAnonKb = 0;    // of which anonymous (heap, stack, data)
  long promptLockedKb = 0;  // locked in memory (mlock), resident or not yet
  std::map<std::string, long> calls;
  long totalCalls = 0;
};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "pty bench: %s\n", what.c_str());
  std::exit(1);
}

void pause(long microseconds) {
  timespec ts{0, microseconds * 1000};
  nanosleep(&ts, nullptr);
}

std::string readProc(pid_t pid, const char* file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

char stateOf(pid_t pid) {
  const std::string stat = readProc(pid, "stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

long fieldOf(const std::string& text, const std::string& field) {
  const auto at = text.find(field + ":");
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + field.size() + 1, nullptr, 10);
}

// Every time the child blocks, this count goes up.
long blocksOf(pid_t pid) { return fieldOf(readProc(pid, "status"), "voluntary_ctxt_switches"); }

class Child {
 public:
  Child(const Target& target, const std::string& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) die(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      execl(target.path.c_str(), target.path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  pid_t pid() const { return pid_; }
  // How many bytes the child has sent to the terminal.
  long bytes() const { return bytes_; }

  // Reads what the child wrote, so that it never blocks on a full pty.
  void drain(bool keep) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      bytes_ += got;
      if (keep) output_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Waits until the child has blocked more than `blocks` times in all and
  // sleeps now, waiting for input (with `text` on the screen, when given).
  void waitIdle(long blocks, const std::string& text = "") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      drain(!text.empty());
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        die("the program ended before its prompt or during the keys, status " + std::to_string(status));
      }
      if (stateOf(pid_) == 'S' && blocksOf(pid_) > blocks &&
          (text.empty() || output_.find(text) != std::string::npos)) {
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) die("the program did not come back to its wait");
      pause(20);
    }
  }

  // Types one key and waits until the program waits for the next.
  void type(char key) {
    const long before = blocksOf(pid_);
    if (write(master_, &key, 1) != 1) die("cannot type into the pty");
    waitIdle(before);
  }

  // Types the last key (which ends the program) and gives its resource usage.
  rusage finish(char lastKey) {
    if (write(master_, &lastKey, 1) != 1) die("cannot type into the pty");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      drain(false);
      int status = 0;
      rusage usage{};
      if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        pid_ = -1;
        return usage;
      }
      if (std::chrono::steady_clock::now() > deadline) die("the program did not end on Ctrl-C");
      pause(100);
    }
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  long bytes_ = 0;
};

// strace attached to a running process, counting its system calls until
// stopped.
class CallCounter {
 public:
  CallCounter(pid_t traced, const std::string& file) : file_(file) {
    pid_ = fork();
    if (pid_ < 0) die("fork");
    if (pid_ == 0) {
      const std::string target = std::to_string(traced);
      execlp("strace", "strace", "-f", "-c", "-q", "-o", file.c_str(), "-p", target.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fieldOf(readProc(traced, "status"), "TracerPid") <= 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) die("strace could not attach (is it installed? may we trace?)");
      if (std::chrono::steady_clock::now() > deadline) die("strace did not attach");
      pause(1000);
    }
  }

  // Detaches and gives the count of each call.
  std::map<std::string, long> stop() {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    std::map<std::string, long> calls;
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::vector<std::string> fields;
      for (std::string word; words >> word;) fields.push_back(word);
      // "% time  seconds  usecs/call  calls  [errors]  syscall"
      if (fields.size() < 5 || fields[0] == "%" || fields[0].front() == '-') continue;
      if (fields.back() == "total") continue;
      calls[fields.back()] += std::strtol(fields[3].c_str(), nullptr, 10);
    }
    return calls;
  }

 private:
  pid_t pid_ = -1;
  std::string file_;
};

double secondsOf(const rusage& usage) {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr char kCtrlC = 3;

Outcome runOnce(const Target& target, const std::string& keys, bool countCalls, const std::string& directory) {
  Outcome outcome;
  Child child(target, directory);
  child.waitIdle(0, target.readyText);
  const std::string rollup = readProc(child.pid(), "smaps_rollup");
  outcome.promptRssKb = fieldOf(rollup, "Rss");
  outcome.promptAnonKb = fieldOf(rollup, "Anonymous");
  outcome.promptLockedKb = fieldOf(readProc(child.pid(), "status"), "VmLck");

  std::optional<CallCounter> counter;
  if (countCalls) {
    counter.emplace(child.pid(), directory + "/calls.txt");
    child.waitIdle(0);
  }
  const long startBytes = child.bytes();
  for (char key : keys) child.type(key);
  outcome.bytesOut = child.bytes() - startBytes;
  if (counter) {
    outcome.calls = counter->stop();
    for (const auto& [name, count] : outcome.calls) outcome.totalCalls += count;
  }
  const rusage usage = child.finish(kCtrlC);
  outcome.cpuSeconds = secondsOf(usage);
  outcome.maxRssKb = usage.ru_maxrss;
  return outcome;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  double cpuPerKey = 0;  // seconds
  double cpuLeast = 0;   // the least and the most of the runs
  double cpuMost = 0;
  double bytesPerKey = 0;
  double callsPerKey = 0;
  std::map<std::string, double> callPerKey;
  long maxRssKb = 0;
  long promptRssKb = 0;
  long promptAnonKb = 0;
  long promptLockedKb = 0;
};

std::string callList(const std::map<std::string, double>& calls) {
  std::vector<std::pair<double, std::string>> sorted;
  for (const auto& [name, count] : calls) sorted.emplace_back(-count, name);
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  char item[64];
  for (const auto& [count, name] : sorted) {
    std::snprintf(item, sizeof item, "%s%s %.2f", text.empty() ? "" : ", ", name.c_str(), -count);
    text += item;
  }
  return text.empty() ? "none" : text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM BARE_ECHO [KEYS [RUNS]]\n", argv[0]);
    return 2;
  }
  const std::size_t keyCount = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2000;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
  if (keyCount == 0 || runs <= 0) die("KEYS and RUNS must be above 0");

  char pattern[] = "/tmp/vz-pty-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) die("mkdtemp");
  const std::string directory = pattern;

  // The program waits at its code word prompt, which echoes the typed line;
  // the bare loop echoes from its first key.
  auto absolute = [](const char* path) {
    char* full = realpath(path, nullptr);
    if (full == nullptr) die(std::string("no such program: ") + path);
    std::string text = full;
    std::free(full);
    return text;
  };
  const std::vector<Target> targets = {{"veradozi", absolute(argv[1]), "Codeword:"},
                                       {"bare ncurses", absolute(argv[2]), ""}};
  std::string typing;
  for (std::size_t i = 0; i < keyCount; ++i) typing.push_back(i % 2 == 0 ? 'a' : '\x7f');
  const std::vector<Scenario> scenarios = {
      {"typing", "a letter, then Backspace, in turn: each key changes one cell", typing},
      {"no change", "Ctrl-A, a key that types nothing: each key changes nothing", std::string(keyCount, '\x01')},
  };

  std::printf(
      "Keys typed one at a time through a pty (80x25, TERM=xterm-256color), %zu keys a run,\n"
      "processor time the median of %d runs less that of a run with no keys.\n\n",
      keyCount, runs);
  std::map<std::string, std::map<std::string, Figures>> figures;  // scenario, target
  for (const Scenario& scenario : scenarios) {
    std::vector<std::vector<double>> withKeys(targets.size()), without(targets.size());
    std::vector<std::vector<long>> rss(targets.size());
    for (int run = 0; run < runs; ++run) {
      for (std::size_t t = 0; t < targets.size(); ++t) {  // in turn, so both meet the same machine
        Outcome typed = runOnce(targets[t], scenario.keys, false, directory);
        withKeys[t].push_back(typed.cpuSeconds);
        rss[t].push_back(typed.maxRssKb);
        without[t].push_back(runOnce(targets[t], "", false, directory).cpuSeconds);
      }
    }
    for (std::size_t t = 0; t < targets.size(); ++t) {
      Outcome counted = runOnce(targets[t], scenario.keys, true, directory);
      Figures& f = figures[scenario.name][targets[t].name];
      const double keys = static_cast<double>(keyCount);
      const double startAndEnd = median(without[t]);
      f.cpuPerKey = (median(withKeys[t]) - startAndEnd) / keys;
      f.cpuLeast = (*std::min_element(withKeys[t].begin(), withKeys[t].end()) - startAndEnd) / keys;
      f.cpuMost = (*std::max_element(withKeys[t].begin(), withKeys[t].end()) - startAndEnd) / keys;
      f.bytesPerKey = static_cast<double>(counted.bytesOut) / keys;
      f.callsPerKey = static_cast<double>(counted.totalCalls) / static_cast<double>(keyCount);
      for (const auto& [name, count] : counted.calls) {
        f.callPerKey[name] = static_cast<double>(count) / static_cast<double>(keyCount);
      }
      f.maxRssKb = median(rss[t]);
      f.promptRssKb = counted.promptRssKb;
      f.promptAnonKb = counted.promptAnonKb;
      f.promptLockedKb = counted.promptLockedKb;
    }
  }

  const std::string& program = targets[0].name;
  const std::string& bare = targets[1].name;
  std::printf("%-34s %14s %14s %7s\n", "", program.c_str(), bare.c_str(), "ratio");
  for (const Scenario& scenario : scenarios) {
    const Figures& p = figures[scenario.name][program];
    const Figures& b = figures[scenario.name][bare];
    std::printf("%s: %s\n", scenario.name.c_str(), scenario.description.c_str());
    std::printf("  %-32s %11.2f us %11.2f us %7.2f\n", "CPU per key", p.cpuPerKey * 1e6, b.cpuPerKey * 1e6,
                p.cpuPerKey / b.cpuPerKey);
    std::printf("  %-26s %8.1f to %5.1f %8.1f to %5.1f\n", "  the runs range from", p.cpuLeast * 1e6, p.cpuMost * 1e6,
                b.cpuLeast * 1e6, b.cpuMost * 1e6);
    std::printf("  %-32s %14.2f %14.2f\n", "bytes sent per key", p.bytesPerKey, b.bytesPerKey);
    std::printf("  %-32s %14.2f %14.2f %7.2f\n", "system calls per key", p.callsPerKey, b.callsPerKey,
                p.callsPerKey / b.callsPerKey);
    std::printf("    %s: %s\n", program.c_str(), callList(p.callPerKey).c_str());
    std::printf("    %s: %s\n", bare.c_str(), callList(b.callPerKey).c_str());
  }
  const Figures& p = figures[scenarios[0].name][program];
  const Figures& b = figures[scenarios[0].name][bare];
  std::printf("%-34s %11ld kB %11ld kB %7.2f\n", "peak memory (ru_maxrss, typing)", p.maxRssKb, b.maxRssKb,
              static_cast<double>(p.maxRssKb) / static_cast<double>(b.maxRssKb));
  std::printf("%-34s %11ld kB %11ld kB %7.2f\n", "  resident at the prompt", p.promptRssKb, b.promptRssKb,
              static_cast<double>(p.promptRssKb) / static_cast<double>(b.promptRssKb));
  std::printf("%-34s %11ld kB %11ld kB %7.2f\n", "  of which anonymous", p.promptAnonKb, b.promptAnonKb,
              static_cast<double>(p.promptAnonKb) / static_cast<double>(b.promptAnonKb));

  std::printf("%-34s %11ld kB %11ld kB\n", "  locked (VmLck, size of the mappings)", p.promptLockedKb,
              b.promptLockedKb);

  std::remove((directory + "/calls.txt").c_str());
  rmdir(directory.c_str());
  return 0;
}
