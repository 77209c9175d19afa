// Typing through a pseudo-terminal: starts a program on a pty of 80x25,
// brings it to a prompt, then types keys, one at a time as a person does
// (each key only once the program waits again) and in a burst (all at once,
// as a paste or a fast repeat). The same keys go to the bare ncurses echo
// loop, which draws the very same screen and echoes at the very same place,
// and the report gives what one key costs each of them and the ratio:
//
//  - instructions (callgrind, dumped at the prompt and after the keys, so
//    start-up and the end are left out; the same on every run),
//  - processor time (the task's time on the processor from
//    /proc/PID/schedstat, read at the prompt and after the keys),
//  - system calls (strace attached for the keys alone),
//  - bytes sent to the terminal;
//
// and what the start to the code word prompt costs (instructions, with the
// dynamic loader's share of them, and time) and the memory each holds at the code word prompt and at the form: USS
// (Private_Clean + Private_Dirty of smaps_rollup), PSS and RSS.
//
//   veradozi_pty_bench PROGRAM BARE_ECHO [KEYS [RUNS]]
//
// KEYS keys are typed one at a time in each run, five times as many in the
// burst; the runs under callgrind type a tenth of that. Figures only;
// nothing here passes or fails.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

// The child's time on the processor so far, user and system, in seconds.
double cpuOf(pid_t pid) { return std::strtod(readProc(pid, "schedstat").c_str(), nullptr) / 1e9; }

struct Memory {
  long ussKb = 0;  // the process's own pages: Private_Clean + Private_Dirty
  long pssKb = 0;
  long rssKb = 0;
};

Memory memoryOf(pid_t pid) {
  const std::string rollup = readProc(pid, "smaps_rollup");
  return {fieldOf(rollup, "Private_Clean") + fieldOf(rollup, "Private_Dirty"), fieldOf(rollup, "Pss"),
          fieldOf(rollup, "Rss")};
}

// A program and the prompt it is brought to.
struct Target {
  std::string name;
  std::vector<std::string> command;
  std::string prelude;    // typed one at a time, from the code word prompt on
  std::string readyText;  // on the screen once the prompt waits
};

class Child {
 public:
  Child(const std::vector<std::string>& command, const std::string& directory) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) die(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) start(command, directory);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) die("cannot open the pty's terminal side");
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(slave_);
    close(master_);
  }

  pid_t pid() const { return pid_; }
  // How many bytes the child has sent to the terminal.
  long bytes() const { return bytes_; }

  // Brings the child to its prompt: waits for the screen, types the prelude.
  void reach(const Target& target) {
    if (!target.prelude.empty()) waitIdle(0, "Codeword:");
    for (char key : target.prelude) type(key);
    waitIdle(0, target.readyText);
    output_.clear();
  }

  // Types one key and waits until the child waits for the next.
  void type(char key) {
    const long before = blocksOf(pid_);
    if (write(master_, &key, 1) != 1) die("cannot type into the pty");
    waitIdle(before);
  }

  // Types every key at once, as fast as the pty takes them, and waits until
  // the child has read them all and waits again.
  void burst(const std::string& keys) {
    std::size_t sent = 0;
    while (sent < keys.size()) {
      const ssize_t put = write(master_, keys.data() + sent, keys.size() - sent);
      if (put > 0) sent += static_cast<std::size_t>(put);
      if (put < 0 && errno != EAGAIN) die("cannot type into the pty");
      drain();
      if (put <= 0) pause(100);
    }
    waitDrained();
  }

  // Types the key that ends the child and waits for its end.
  void finish(char lastKey) {
    if (write(master_, &lastKey, 1) != 1) die("cannot type into the pty");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      drain();
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) die("the program did not end on Ctrl-C");
      pause(1000);
    }
  }

  // Waits until the child has blocked more than `blocks` times in all and
  // sleeps now, waiting for input (with `text` on the screen, when given).
  void waitIdle(long blocks, const std::string& text = "") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      drain();
      checkAlive();
      if (stateOf(pid_) == 'S' && blocksOf(pid_) > blocks &&
          (text.empty() || output_.find(text) != std::string::npos) && pending() == 0) {
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) die("the program did not come back to its wait");
      pause(20);
    }
  }

 private:
  [[noreturn]] static void start(const std::vector<std::string>& command, const std::string& directory) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  void checkAlive() {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      die("the program ended before its prompt or during the keys, status " + std::to_string(status));
    }
  }

  // Typed bytes the child has not read yet.
  int pending() const {
    int count = 0;
    return ioctl(slave_, FIONREAD, &count) == 0 ? count : -1;
  }

  // Reads what the child wrote, so that it never blocks on a full pty.
  long drain() {
    char buffer[4096];
    long total = 0;
    for (;;) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return total;
      bytes_ += got;
      total += got;
      if (output_.size() < (1u << 20)) output_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // All typed bytes read, nothing more written, and the child asleep, twice
  // with a pause between and no wake-up in it.
  void waitDrained() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int quiet = 0;
    long blocks = -1;
    while (quiet < 2) {
      const long wrote = drain();
      checkAlive();
      const long now = blocksOf(pid_);
      const bool still = wrote == 0 && pending() == 0 && stateOf(pid_) == 'S' && now == blocks;
      quiet = still ? quiet + 1 : 0;
      blocks = now;
      if (std::chrono::steady_clock::now() > deadline) die("the program did not take in the burst");
      pause(2000);
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
  long bytes_ = 0;
};

// Runs a command and waits for it; its output goes nowhere.
void runQuietly(const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    const int none = open("/dev/null", O_WRONLY);
    dup2(none, STDOUT_FILENO);
    dup2(none, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("'" + command[0] + "' failed (is valgrind installed?)");
}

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
    std::remove(file_.c_str());
    return calls;
  }

 private:
  pid_t pid_ = -1;
  std::string file_;
};

constexpr char kCtrlC = 3;

// How the keys go in.
enum class Mode { kOneAtATime, kBurst };

void typeKeys(Child& child, const std::string& keys, Mode mode) {
  if (mode == Mode::kBurst) {
    child.burst(keys);
  } else {
    for (char key : keys) child.type(key);
  }
}

// One scenario: a prompt and the keys typed at it.
struct Scenario {
  std::string name;
  std::string description;
  std::size_t target;  // the pair of targets (program, bare loop) it runs
  std::string keys;    // one byte per key, typed one at a time
  std::string burst;   // the same kind of keys, more of them
};

// What one run of a target gives.
struct RunFigures {
  double startCpu = 0;  // seconds, exec to the prompt
  Memory memory;        // at the prompt
  double cpu[2] = {};   // seconds a key, one at a time and in a burst
  double bytes[2] = {};
};

RunFigures timedRun(const Target& target, const Scenario& scenario, const std::string& directory) {
  RunFigures figures;
  Child child(target.command, directory);
  child.reach(target);
  figures.startCpu = cpuOf(child.pid());
  figures.memory = memoryOf(child.pid());
  const std::string* keys[2] = {&scenario.keys, &scenario.burst};
  for (int mode = 0; mode < 2; ++mode) {
    const double cpu = cpuOf(child.pid());
    const long bytes = child.bytes();
    typeKeys(child, *keys[mode], static_cast<Mode>(mode));
    figures.cpu[mode] = (cpuOf(child.pid()) - cpu) / static_cast<double>(keys[mode]->size());
    figures.bytes[mode] = static_cast<double>(child.bytes() - bytes) / static_cast<double>(keys[mode]->size());
  }
  child.finish(kCtrlC);
  return figures;
}

// System calls a key, one at a time and in a burst, by name.
using CallFigures = std::map<std::string, double>;

std::array<CallFigures, 2> countedRun(const Target& target, const Scenario& scenario, const std::string& directory) {
  std::array<CallFigures, 2> figures;
  Child child(target.command, directory);
  child.reach(target);
  const std::string* keys[2] = {&scenario.keys, &scenario.burst};
  for (int mode = 0; mode < 2; ++mode) {
    CallCounter counter(child.pid(), directory + "/calls.txt");
    child.waitIdle(0);
    typeKeys(child, *keys[mode], static_cast<Mode>(mode));
    for (const auto& [name, count] : counter.stop()) {
      figures[static_cast<std::size_t>(mode)][name] =
          static_cast<double>(count) / static_cast<double>(keys[mode]->size());
    }
  }
  child.finish(kCtrlC);
  return figures;
}

// The instructions counted since the last dump, from a callgrind profile.
double instructionsIn(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
      return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
  }
  die("no instruction count in " + file);
}

// Of the instructions in a callgrind profile, those the dynamic loader ran
// itself (loading and relocating the shared libraries): the self cost of
// every function of the loader's object. A cost line that follows a
// "calls=" line is the callee's, so it is left out.
double loaderInstructionsIn(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::map<std::string, std::string> objects;  // "(N)" -> name
  bool inLoader = false;
  bool callCost = false;
  double total = 0;
  while (std::getline(in, line)) {
    const bool object = line.rfind("ob=", 0) == 0;
    if (object || line.rfind("cob=", 0) == 0) {
      // An object is named once, where it first appears, and by its number after.
      const std::size_t from = line.find('=') + 1;
      const std::size_t space = line.find(' ');
      const std::string id = line.substr(from, space == std::string::npos ? std::string::npos : space - from);
      if (space != std::string::npos) objects[id] = line.substr(space + 1);
      if (object) inLoader = objects[id].find("/ld-linux") != std::string::npos;
    } else if (line.rfind("calls=", 0) == 0) {
      callCost = true;
    } else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+' ||
                                 line[0] == '-' || line[0] == '*')) {
      if (!callCost && inLoader) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) total += std::strtod(line.c_str() + space + 1, nullptr);
      }
      callCost = false;
    }
  }
  return total;
}

struct InstructionFigures {
  double start = 0;        // exec to the prompt
  double startLoader = 0;  // of that, in the dynamic loader
  double perKey[2] = {};
};

// Under callgrind: a dump at the prompt, one after the keys typed one at a
// time, one after the burst.
InstructionFigures instructionRun(const Target& target, const Scenario& scenario, const std::string& directory,
                                  std::size_t share) {
  const std::string profile = directory + "/callgrind.out";
  std::vector<std::string> command = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile};
  command.insert(command.end(), target.command.begin(), target.command.end());
  InstructionFigures figures;
  Child child(command, directory);
  child.reach(target);
  const std::string pid = std::to_string(child.pid());
  runQuietly({"callgrind_control", "--dump", pid});
  figures.start = instructionsIn(profile + ".1");
  figures.startLoader = loaderInstructionsIn(profile + ".1");
  const std::string keys[2] = {scenario.keys.substr(0, scenario.keys.size() / share),
                               scenario.burst.substr(0, scenario.burst.size() / share)};
  for (int mode = 0; mode < 2; ++mode) {
    typeKeys(child, keys[mode], static_cast<Mode>(mode));
    child.waitIdle(0);
    runQuietly({"callgrind_control", "--dump", pid});
    const std::string part = profile + "." + std::to_string(mode + 2);
    figures.perKey[mode] = instructionsIn(part) / static_cast<double>(keys[mode].size());
  }
  child.finish(kCtrlC);
  for (int part = 1; part <= 3; ++part) std::remove((profile + "." + std::to_string(part)).c_str());
  std::remove(profile.c_str());
  return figures;
}

// The median of a set of figures, and the least and the most of them.
struct Spread {
  double median = 0;
  double least = 0;
  double most = 0;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

std::string callList(const CallFigures& calls) {
  std::vector<std::pair<double, std::string>> sorted;
  for (const auto& [name, count] : calls) {
    if (count >= 0.005) sorted.emplace_back(-count, name);
  }
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  char item[64];
  for (const auto& [count, name] : sorted) {
    std::snprintf(item, sizeof item, "%s%s %.2f", text.empty() ? "" : ", ", name.c_str(), -count);
    text += item;
  }
  return text.empty() ? "none" : text;
}

double totalOf(const CallFigures& calls) {
  double total = 0;
  for (const auto& [name, count] : calls) total += count;
  return total;
}

// Everything measured for one scenario, for the program [0] and the bare
// loop [1].
struct Measured {
  std::vector<RunFigures> runs[2];
  std::array<CallFigures, 2> calls[2];
  InstructionFigures instructions[2];
};

const char* const kModeNames[2] = {"one at a time", "in a burst"};

void printRow(const char* what, double program, double bare, const char* format) {
  char left[32];
  char right[32];
  std::snprintf(left, sizeof left, format, program);
  std::snprintf(right, sizeof right, format, bare);
  std::printf("    %-36s %14s %14s %7.2f\n", what, left, right, bare != 0 ? program / bare : 0.0);
}

void printSpread(const char* what, const std::vector<RunFigures>* runs, double (RunFigures::*field)[2], int mode) {
  auto collect = [&](int target) {
    std::vector<double> values;
    for (const RunFigures& run : runs[target]) values.push_back((run.*field)[mode] * 1e6);
    return spreadOf(values);
  };
  const Spread program = collect(0);
  const Spread bare = collect(1);
  printRow(what, program.median, bare.median, "%.2f us");
  std::printf("    %-36s %6.2f to %5.2f %6.2f to %5.2f\n", "  the runs range from", program.least, program.most,
              bare.least, bare.most);
}

void printKeys(const Scenario& scenario, const Measured& m) {
  std::printf("%s: %s\n", scenario.name.c_str(), scenario.description.c_str());
  for (int mode = 0; mode < 2; ++mode) {
    const auto index = static_cast<std::size_t>(mode);
    std::printf("  %s\n", kModeNames[mode]);
    printRow("instructions per key (callgrind)", m.instructions[0].perKey[mode], m.instructions[1].perKey[mode],
             "%.0f");
    printSpread("CPU per key (median)", m.runs, &RunFigures::cpu, mode);
    printRow("system calls per key", totalOf(m.calls[0][index]), totalOf(m.calls[1][index]), "%.2f");
    std::printf("      veradozi: %s\n", callList(m.calls[0][index]).c_str());
    std::printf("      bare ncurses: %s\n", callList(m.calls[1][index]).c_str());
    std::vector<double> bytes[2];
    for (int t = 0; t < 2; ++t) {
      for (const RunFigures& run : m.runs[t]) bytes[t].push_back(run.bytes[mode]);
    }
    printRow("bytes sent per key (median)", spreadOf(bytes[0]).median, spreadOf(bytes[1]).median, "%.2f");
  }
}

void printStart(const Measured& m) {
  std::printf("Start to the code word prompt, with the memory guard\n");
  printRow("instructions (callgrind)", m.instructions[0].start, m.instructions[1].start, "%.0f");
  printRow("  of them in the dynamic loader", m.instructions[0].startLoader, m.instructions[1].startLoader, "%.0f");
  printRow("  of them after it", m.instructions[0].start - m.instructions[0].startLoader,
           m.instructions[1].start - m.instructions[1].startLoader, "%.0f");
  std::vector<RunFigures> runs[2] = {m.runs[0], m.runs[1]};
  auto collect = [&](int target) {
    std::vector<double> values;
    for (const RunFigures& run : runs[target]) values.push_back(run.startCpu * 1e3);
    return spreadOf(values);
  };
  const Spread program = collect(0);
  const Spread bare = collect(1);
  printRow("CPU (median, exec to the prompt)", program.median, bare.median, "%.3f ms");
  std::printf("    %-36s %6.3f to %5.3f %6.3f to %5.3f\n", "  the runs range from", program.least, program.most,
              bare.least, bare.most);
}

void printMemory(const char* where, const Measured& m) {
  std::printf("Memory at %s (median of the runs; what is shared with other processes moves it)\n", where);
  auto spread = [&](int target, long Memory::*field) {
    std::vector<double> values;
    for (const RunFigures& run : m.runs[target]) values.push_back(static_cast<double>(run.memory.*field));
    return spreadOf(values);
  };
  const std::pair<const char*, long Memory::*> figures[] = {
      {"USS (Private_Clean + Private_Dirty)", &Memory::ussKb}, {"PSS", &Memory::pssKb}, {"RSS", &Memory::rssKb}};
  for (const auto& [what, field] : figures) {
    const Spread program = spread(0, field);
    const Spread bare = spread(1, field);
    printRow(what, program.median, bare.median, "%.0f kB");
    std::printf("    %-36s %6.0f to %5.0f %6.0f to %5.0f\n", "  the runs range from", program.least, program.most,
                bare.least, bare.most);
  }
}

std::string absolute(const char* path) {
  char* full = realpath(path, nullptr);
  if (full == nullptr) die(std::string("no such program: ") + path);
  std::string text = full;
  std::free(full);
  return text;
}

std::string alternating(std::size_t count) {
  std::string keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back(i % 2 == 0 ? 'a' : '\x7f');
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM BARE_ECHO [KEYS [RUNS]]\n", argv[0]);
    return 2;
  }
  const std::size_t keyCount = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2000;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
  if (keyCount < 20 || runs <= 0) die("KEYS must be 20 or more, RUNS above 0");
  char pattern[] = "/tmp/vz-pty-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) die("mkdtemp");
  const std::string directory = pattern;

  const std::string program = absolute(argv[1]);
  const std::string bare = absolute(argv[2]);
  // [pair][0] the program, [pair][1] the bare loop drawing the same screen.
  const std::vector<std::array<Target, 2>> targets = {
      {Target{"veradozi", {program}, "", "Codeword:"}, Target{"bare ncurses", {bare, "codeword"}, "", "Codeword:"}},
      {Target{"veradozi", {program}, "jackpot\r 0", "Enter Label (6 characters)"},
       Target{"bare ncurses", {bare, "label"}, "", "Enter Label (6 characters)"}},
  };
  const std::vector<Scenario> scenarios = {
      {"code word prompt, typing", "a letter, then Backspace, in turn: each key changes one cell", 0,
       alternating(keyCount), alternating(5 * keyCount)},
      {"code word prompt, no change", "Ctrl-A, a key that types nothing: each key changes nothing", 0,
       std::string(keyCount, '\x01'), std::string(5 * keyCount, '\x01')},
      {"label prompt under the form, typing", "a letter, then Backspace, in turn", 1, alternating(keyCount),
       alternating(5 * keyCount)},
  };

  std::printf(
      "Keys through a pty (80x25, TERM=xterm-256color): %zu one at a time and %zu in a burst in each of %d runs;\n"
      "instructions from one run under callgrind with a tenth of the keys. The bare ncurses loop draws the\n"
      "program's screen and echoes where the program does.\n\n",
      keyCount, 5 * keyCount, runs);
  std::printf("    %-36s %14s %14s %7s\n", "", "veradozi", "bare ncurses", "ratio");
  std::vector<Measured> measured(scenarios.size());
  for (std::size_t s = 0; s < scenarios.size(); ++s) {
    const Scenario& scenario = scenarios[s];
    const auto& pair = targets[scenario.target];
    for (int run = 0; run < runs; ++run) {
      for (int t = 0; t < 2; ++t) {  // in turn, so both meet the same machine
        measured[s].runs[t].push_back(timedRun(pair[static_cast<std::size_t>(t)], scenario, directory));
      }
    }
    for (int t = 0; t < 2; ++t) {
      measured[s].calls[t] = countedRun(pair[static_cast<std::size_t>(t)], scenario, directory);
      measured[s].instructions[t] = instructionRun(pair[static_cast<std::size_t>(t)], scenario, directory, 10);
    }
    if (s == 0) {
      printStart(measured[s]);
      printMemory("the code word prompt", measured[s]);
    }
    if (scenario.target == 1) printMemory("the form, at the label prompt", measured[s]);
    printKeys(scenario, measured[s]);
    std::fflush(stdout);
  }
  rmdir(directory.c_str());
  return 0;
}
