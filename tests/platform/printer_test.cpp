// The real printer against stand-in spoolers: small shell scripts named lp
// and lpr in a directory placed first on PATH.
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"

namespace veradozi {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Reads the bytes unchanged. A file that can't be opened gives an empty string, so a script that
// never wrote its file fails the comparison instead of throwing.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An empty optional means the job was taken; a Refusal in it means it was not.
bool printed(const std::optional<Refusal>& result) { return !result; }
// What the user is shown of a refusal; empty when the job was taken.
std::string reasonOf(const std::optional<Refusal>& result) { return result ? result->text() : ""; }

// A job that looks like a printout, with a byte above 127 in it.
std::string sampleJob() {
  std::string job;
  // The space after \xE9 ends the hex escape. Each line is 25 bytes, so the job is 500 bytes and
  // fits in a pipe even when nobody reads it.
  for (int i = 0; i < 20; ++i) job += "       " + std::to_string(i % 10) + "   A B C \xE9 line\r\n";
  return job;
}

// Gives each test a new directory for its scripts and puts PATH back afterwards. PATH belongs to
// the whole process, so these tests can't share a process with others running at the same time.
class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/vz-spooler.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
    oldPath_ = path != nullptr ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // Writes an executable script `name` into the test's directory; `body`
  // runs with the directory in $D.
  void addSpooler(const std::string& name, const std::string& body) {
    fs::path script = dir_ / name;
    std::ofstream out(script);
    // The script sets its own PATH, so cat, sleep and the rest are found even when the test's PATH
    // holds only the test's directory. $D is expanded by the shell when the script runs.
    out << "#!/bin/sh\nPATH=/usr/bin:/bin\nD='" << dir_.string() << "'\n" << body << "\n";
    // Must come before the script is run: closing flushes the text, and Linux refuses to execute a
    // file that is still open for writing.
    out.close();
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  // Hides any lp or lpr installed on the machine, for tests where one of them has to be absent.
  void searchOnlyTestDirectory() { setenv("PATH", dir_.c_str(), 1); }
  void searchTestDirectoryFirst() { setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1); }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(Spooler, JobGoesToTheSpoolersInputAndNothingOfTheProgramLeaksToIt) {
  // The script records how it was started, reading its own entries under /proc/$$. The cat comes
  // first and ends only at end of input, so the printer has to close its end of the pipe after the
  // job. In the stat line, field 6 is the session and field 7 the controlling terminal; counting
  // by blanks works because the name "(lp)" has none.
  addSpooler("lp",
             "cat >\"$D/job\"\n"
             "echo \"$#\" >\"$D/args\"\n"
             "s0=$(readlink /proc/$$/fd/0); s1=$(readlink /proc/$$/fd/1); s2=$(readlink /proc/$$/fd/2)\n"
             "echo \"$s0 $s1 $s2\" >\"$D/streams\"\n"
             "if [ -e /proc/$$/fd/37 ]; then echo open; else echo closed; fi >\"$D/fd37\"\n"
             "awk '{print $6, $7}' /proc/$$/stat >\"$D/session\"\n"
             "grep SigIgn /proc/$$/status >\"$D/ignored\"\n"
             "echo 'request id is fake-1 (1 file(s))'");
  searchTestDirectoryFirst();
  // A descriptor the program holds open, and SIGPIPE ignored, as the
  // program itself runs.
  int held = open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  // dup2 leaves the copy without close-on-exec, so descriptor 37 would reach the spooler unless
  // the printer sees to it. The fixed number lets the script look for it.
  ASSERT_EQ(dup2(held, 37), 37);
  close(held);
  // An ignored signal stays ignored across exec, unlike one with a handler, so the spooler would
  // inherit this unless it is reset.
  auto oldPipe = std::signal(SIGPIPE, SIG_IGN);

  std::optional<Refusal> result = SpoolerPrinter().printJob(sampleJob());

  std::signal(SIGPIPE, oldPipe);
  close(37);
  EXPECT_TRUE(printed(result)) << reasonOf(result);
  EXPECT_EQ(reasonOf(result), "");
  EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
  // No arguments: the job arrives on standard input, not as a file name.
  EXPECT_EQ(readAll(dir_ / "args"), "0\n");
  // Its standard streams are pipes of the program's, never the terminal.
  std::istringstream streams(readAll(dir_ / "streams"));
  std::string in, out, err;
  streams >> in >> out >> err;
  EXPECT_TRUE(in.starts_with("pipe:")) << in;
  EXPECT_TRUE(out.starts_with("pipe:")) << out;
  EXPECT_TRUE(err.starts_with("pipe:")) << err;
  // The links read "pipe:[inode]", so different text means two separate pipes, which lets error
  // words be told from ordinary output.
  EXPECT_NE(out, err);
  EXPECT_EQ(readAll(dir_ / "fd37"), "closed\n");
  // In a session of its own, with no controlling terminal.
  std::istringstream session(readAll(dir_ / "session"));
  // The terminal starts at -1 because 0 is the passing value, and an empty file leaves the
  // variable untouched.
  long sessionId = 0, terminal = -1;
  session >> sessionId >> terminal;
  EXPECT_NE(sessionId, static_cast<long>(getsid(0)));
  EXPECT_EQ(terminal, 0);
  // SigIgn is a hexadecimal mask; SIGPIPE (13) is bit 12.
  std::string ignored = readAll(dir_ / "ignored");
  // stoul skips the tab after the colon and stops at the newline. With SIGPIPE ignored the mask
  // would contain 0x1000.
  unsigned long mask = std::stoul(ignored.substr(ignored.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ul << (SIGPIPE - 1)), 0ul) << ignored;
}

TEST_F(Spooler, UsesLpAndLprOnlyWhereThereIsNoLp) {
  struct Case {
    bool lp, lpr;
    std::string ran;
  };
  const Case cases[] = {{true, false, "lp"}, {false, true, "lpr"}, {true, true, "lp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ran + (c.lp && c.lpr ? " of both" : " alone"));
    // Starts each case from an empty directory. The scripts append to "ran", so running both
    // spoolers, or one twice, would leave an extra line and fail the comparison.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    if (c.lp) addSpooler("lp", "cat >\"$D/job\"; echo lp >>\"$D/ran\"");
    if (c.lpr) addSpooler("lpr", "cat >\"$D/job\"; echo lpr >>\"$D/ran\"");
    searchOnlyTestDirectory();
    std::optional<Refusal> result = SpoolerPrinter().printJob(sampleJob());
    EXPECT_TRUE(printed(result)) << reasonOf(result);
    EXPECT_EQ(readAll(dir_ / "ran"), c.ran + "\n");
    EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
  }
}

TEST_F(Spooler, NoSpoolerAtAllIsAFailureInTheSystemsWords) {
  // An lp that is not executable does not count either.
  std::ofstream(dir_ / "lp") << "#!/bin/sh\nexit 0\n";
  searchOnlyTestDirectory();
  std::optional<Refusal> result = SpoolerPrinter().printJob(sampleJob());
  EXPECT_FALSE(printed(result));
  // The message names lp although lpr is missing too, and the lp without execute permission is
  // reported as missing, not as forbidden.
  EXPECT_EQ(reasonOf(result), "lp: No such file or directory (error 2)");
}

TEST_F(Spooler, ASpoolerThatCannotBeStartedIsAFailureInTheSystemsWords) {
  struct Case {
    const char* what;
    std::string contents;
    std::string reason;
  };
  // Both files are found on PATH and fail only when executed. A missing interpreter gives ENOENT
  // (2) although the script exists; an ELF start followed by zeros gives ENOEXEC (8). The literal
  // is split after \x7f because the E would otherwise be read as another hex digit.
  const Case cases[] = {
      {"its interpreter is missing", "#!/no/such/interpreter\n", "lp: No such file or directory (error 2)"},
      {"it is no program at all",
       std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7) +
           std::string(64, '\0'),
       "lp: Exec format error (error 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of the statement, before the file is run, and
    // opening it truncates what the previous case wrote.
    std::ofstream(dir_ / "lp", std::ios::binary) << c.contents;
    fs::permissions(dir_ / "lp", fs::perms::owner_all);
    searchOnlyTestDirectory();
    std::optional<Refusal> result = SpoolerPrinter().printJob(sampleJob());
    EXPECT_FALSE(printed(result));
    EXPECT_EQ(reasonOf(result), c.reason);
  }
}

// An lp planted in the working directory, and in a directory below it, is
// never run through an empty or relative PATH entry; an lp in an absolute
// entry after them still is.
TEST_F(Spooler, OnlyAbsolutePathEntriesAreSearched) {
  const fs::path planted = dir_ / "work";
  fs::create_directories(planted / "bin");
  for (const fs::path& where : {planted / "lp", planted / "bin" / "lp"}) {
    std::ofstream(where) << "#!/bin/sh\ntouch '" << (dir_ / "planted-ran").string() << "'\ncat >/dev/null\n";
    fs::permissions(where, fs::perms::owner_all);
  }
  // This lp is in the parent of the working directory, so only the last case, which names that
  // directory in full, can reach it.
  addSpooler("lp", "cat >\"$D/job\"");
  const fs::path oldDirectory = fs::current_path();
  fs::current_path(planted);

  struct Case {
    std::string path;
    bool printed;
  };
  // An empty entry traditionally means the working directory, and ":" is two of them. The last
  // case has four entries: empty, ".", "bin" and the absolute directory; the first three have to
  // be passed over without ending the search.
  const Case cases[] = {
      {"", false}, {":", false}, {".", false}, {"bin", false}, {"./bin:.:", false}, {":.:bin:" + dir_.string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PATH=\"" + c.path + "\"");
    fs::remove(dir_ / "job");
    setenv("PATH", c.path.c_str(), 1);
    std::optional<Refusal> result = SpoolerPrinter().printJob(sampleJob());
    EXPECT_EQ(printed(result), c.printed) << reasonOf(result);
    if (c.printed) {
      EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
    } else {
      EXPECT_EQ(reasonOf(result), "lp: No such file or directory (error 2)");
    }
    EXPECT_FALSE(fs::exists(dir_ / "planted-ran"));
  }
  // Needed before TearDown, which deletes the tree the process would otherwise still be standing
  // in.
  fs::current_path(oldDirectory);
}

TEST_F(Spooler, ARefusalGivesTheSpoolersOwnWords) {
  const std::string bigJob(256 * 1024, 'x');  // more than a pipe holds
  struct Case {
    const char* what;
    std::string script;
    std::string job;
    std::string reason;
  };
  // Standard error wins over standard output, and the spooler's words win over the broken pipe of
  // an unread job. The first line that isn't blank is used, trimmed: "  lp:\tbad\033job  " becomes
  // "lp: bad job". After 4000 newlines 96 bytes of the 4096 are left, enough for the 20 of "lp:
  // printer on fire"; after 4096 none are, so the status is given instead. The paper jam case
  // would deadlock if the printer wrote the whole job before reading any output.
  const Case cases[] = {
      {"words on standard error",
       "cat >/dev/null; echo 'request id is x-1'; "
       "echo 'lp: Error - no default destination available.' >&2; exit 1",
       sampleJob(), "lp: Error - no default destination available. (error 152)"},
      {"gone before reading the job", "echo 'lp: The printer or class does not exist.' >&2; exit 1", bigJob,
       "lp: The printer or class does not exist. (error 152)"},
      {"words only on standard output", "cat >/dev/null; echo 'lp: printer is out of paper'; exit 1", sampleJob(),
       "lp: printer is out of paper (error 152)"},
      {"first line with words, control characters as spaces",
       "cat >/dev/null; printf '\\n   \\n  lp:\\tbad\\033job  \\nsecond line\\n' >&2; exit 2", sampleJob(),
       "lp: bad job (error 152)"},
      {"no words at all", "cat >/dev/null; exit 3", sampleJob(), "lp ended with status 3 (error 152)"},
      // The first 4096 bytes of each output are kept, whatever follows.
      {"words after 4000 empty lines",
       "cat >/dev/null; head -c 4000 /dev/zero | tr '\\0' '\\n' >&2; echo 'lp: printer on fire' >&2; exit 1",
       sampleJob(), "lp: printer on fire (error 152)"},
      {"words after 4096 empty lines",
       "cat >/dev/null; head -c 4096 /dev/zero | tr '\\0' '\\n' >&2; echo 'lp: printer on fire' >&2; exit 1",
       sampleJob(), "lp ended with status 1 (error 152)"},
      {"more words than a pipe holds before the job is read",
       "yes 'lp: paper jam' | head -c 1000000 >&2; cat >/dev/null; exit 1", sampleJob(), "lp: paper jam (error 152)"},
      {"killed", "kill -KILL $$", sampleJob(), "lp: Killed (error 162)"},
      {"ended well without reading the job", "exit 0", bigJob, "lp: Broken pipe (error 160)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addSpooler("lp", c.script);
    searchTestDirectoryFirst();
    // With SIGPIPE ignored, writing to a spooler that has gone fails with EPIPE instead of raising
    // a deadly signal.
    auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    std::optional<Refusal> result = SpoolerPrinter().printJob(c.job);
    std::signal(SIGPIPE, oldPipe);
    EXPECT_FALSE(printed(result));
    EXPECT_EQ(reasonOf(result), c.reason);
  }
}

// The state letter follows the name in parentheses, which may itself contain a ")", hence the
// search from the end. In "42 (sleep) Z 1" the last ")" is at 9 and the state at 11. A zombie
// counts as gone, since it runs nothing more. An empty read gives false, and the polling callers
// ask again.
bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

// Waits up to about 2 seconds for the file to appear. If it never does, stol throws on the empty
// text.
pid_t pidIn(const fs::path& file) {
  for (int i = 0; i < 100 && !fs::exists(file); ++i) std::this_thread::sleep_for(milliseconds(20));
  return static_cast<pid_t>(std::stol(readAll(file)));
}

TEST_F(Spooler, ASpoolerThatDoesNotAnswerIsStoppedWithWhatItStarted) {
  // The script never reads its input, but the small job fits in the pipe, so it is the wait for an
  // answer that runs out, not the writing.
  addSpooler("lp", "sleep 30 & echo $! >\"$D/helper\"; wait");
  searchTestDirectoryFirst();
  auto start = std::chrono::steady_clock::now();
  std::optional<Refusal> result = SpoolerPrinter(milliseconds(500)).printJob(sampleJob());
  auto took = std::chrono::steady_clock::now() - start;

  EXPECT_FALSE(printed(result));
  // The limit of 500 ms is worded as 1 second, not as 0.
  EXPECT_EQ(reasonOf(result), "lp did not answer within 1 second (error 152)");
  EXPECT_LT(took, seconds(5));
  pid_t helper = pidIn(dir_ / "helper");
  bool gone = false;
  // A killed process may take a moment to disappear, so it is polled for up to about 2 seconds.
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = processGone(helper);
    if (!gone) std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_TRUE(gone) << "the spooler's helper " << helper << " still runs";
  if (!gone) kill(helper, SIGKILL);
}

TEST_F(Spooler, AHelperLeftHoldingTheOutputDoesNotKeepThePrintWaiting) {
  // The background sleep inherits the output pipes and keeps them open for 30 seconds after lp has
  // exited. The printer therefore has to go by the exit of lp, not by end of file on its output.
  addSpooler("lp", "cat >\"$D/job\"; sleep 30 & echo $! >\"$D/helper\"; exit 0");
  searchTestDirectoryFirst();
  auto start = std::chrono::steady_clock::now();
  std::optional<Refusal> result = SpoolerPrinter(seconds(20)).printJob(sampleJob());
  auto took = std::chrono::steady_clock::now() - start;

  EXPECT_TRUE(printed(result)) << reasonOf(result);
  EXPECT_LT(took, seconds(5));
  EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
  kill(pidIn(dir_ / "helper"), SIGKILL);
}

// A spooler that takes the job and never answers, with a helper of its own;
// both write their process numbers for the test to find.
constexpr const char* kHungSpooler =
    "echo $$ >\"$D/s.tmp\"; mv \"$D/s.tmp\" \"$D/spooler\"\n"
    "sleep 30 & echo $! >\"$D/h.tmp\"; mv \"$D/h.tmp\" \"$D/helper\"\n"
    "cat >/dev/null; wait";

// Whether every process is gone (or only waits to be reaped) within a second.
bool allGoneWithinASecond(const std::vector<pid_t>& pids) {
  // Looks at the processes before the clock, so there is at least one look and processes already
  // gone pass at once.
  auto deadline = std::chrono::steady_clock::now() + seconds(1);
  for (;;) {
    bool gone = true;
    for (pid_t pid : pids) gone = gone && processGone(pid);
    if (gone) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// An end that comes while the print waits, announced the way the terminal
// announces a signal: recorded, then a byte on the wake-up pipe.
class EndDuringPrint final : public EndWatch {
 public:
  explicit EndDuringPrint(Key end) : end_(end) {
    int fds[2];
    // Non-blocking, so neither end can hang on the pipe. If pipe2 fails, both descriptors stay -1.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead_ = fds[0];
      wakeWrite_ = fds[1];
    }
  }
  ~EndDuringPrint() override {
    close(wakeRead_);
    close(wakeWrite_);
  }
  void announce() {
    // The flag is set before the byte is written, so whoever the byte wakes finds the end already
    // pending.
    announced_ = true;
    char byte = 1;
    (void)!write(wakeWrite_, &byte, 1);
  }
  // There is only one pipe here; -1 fills the second place and is no descriptor.
  std::array<int, 2> wakeDescriptors() const override { return {wakeRead_, -1}; }
  // Hands the end out once; before the announcement and after that one time it gives nothing.
  std::optional<Key> pendingEnd() override {
    if (!announced_ || taken_) return std::nullopt;
    taken_ = true;
    return end_;
  }

 private:
  Key end_;
  int wakeRead_ = -1, wakeWrite_ = -1;
  // Atomic because the test announces from one thread while the print asks from another.
  std::atomic<bool> announced_{false};
  bool taken_ = false;
};

TEST_F(Spooler, AnEndDuringThePrintEndsTheProgramAtOnceAndStopsTheSpooler) {
  struct Case {
    const char* what;
    Key end;
    int exitCode;
    int signal;
    std::string reportStart;
  };
  // An end by signal exits with 128 plus its number, as SIGTERM gives 128 + 15 = 143, carries the
  // signal and has no report. The other two carry signal 0 and do have a report.
  const Case cases[] = {
      {"terminate", Key::of(Key::Kind::kSignal, SIGTERM), 128 + SIGTERM, SIGTERM, ""},
      {"hang-up", Key::of(Key::Kind::kSignal, SIGHUP), 128 + SIGHUP, SIGHUP, ""},
      {"quit", Key::of(Key::Kind::kSignal, SIGQUIT), 128 + SIGQUIT, SIGQUIT, ""},
      {"the terminal gone", Key::of(Key::Kind::kFailed, EIO), EIO, 0, "Runtime error 005 at "},
      {"the break key", Key::of(Key::Kind::kBreak), 255, 0, "^C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    addSpooler("lp", kHungSpooler);
    searchTestDirectoryFirst();
    // Declared before the printer that is given it, so it outlives that printer.
    EndDuringPrint watch(c.end);
    SpoolerPrinter printer(seconds(30));
    printer.watchForEnds(watch);
    // The helper file is the last thing the script writes before it hangs, so the end is announced
    // while the spooler is running and the print is waiting for it.
    std::thread announcer([&] {
      pidIn(dir_ / "helper");
      watch.announce();
    });
    auto start = std::chrono::steady_clock::now();
    std::optional<StopProgram> stop;
    try {
      (void)printer.printJob(sampleJob());
    } catch (const StopProgram& s) {
      stop = s;
    }
    auto took = std::chrono::steady_clock::now() - start;
    // Joined before the first ASSERT: that one returns from the test on failure, and destroying a
    // thread still joinable would terminate the program.
    announcer.join();

    ASSERT_TRUE(stop.has_value()) << "the print did not end the program";
    EXPECT_EQ(stop->exitCode, c.exitCode);
    EXPECT_EQ(stop->signal, c.signal);
    EXPECT_TRUE(stop->report.starts_with(c.reportStart)) << stop->report;
    // Every string starts with an empty one, so the line above proves nothing for the signal
    // cases; this one requires their report to be empty.
    EXPECT_EQ(stop->report.empty(), c.reportStart.empty()) << stop->report;
    EXPECT_LT(took, seconds(3));
    const std::vector<pid_t> started = {pidIn(dir_ / "spooler"), pidIn(dir_ / "helper")};
    EXPECT_TRUE(allGoneWithinASecond(started)) << "a spooler process still runs";
    for (pid_t pid : started) kill(pid, SIGKILL);
  }
}

// The program killed outright while the print waits: nothing of the spooler
// stays behind.
TEST_F(Spooler, AProgramKilledDuringThePrintLeavesNoSpoolerBehind) {
  addSpooler("lp", kHungSpooler);
  searchTestDirectoryFirst();
  pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    (void)SpoolerPrinter(seconds(30)).printJob(sampleJob());
    // Leaves without unwinding into the test framework, whose clean-up in the child would delete
    // the directory the parent is still using.
    _exit(0);
  }
  const std::vector<pid_t> started = {pidIn(dir_ / "spooler"), pidIn(dir_ / "helper")};
  // SIGKILL can't be caught, so the child has no chance to clean up; whatever stops the spooler
  // has to be arranged before this point.
  kill(program, SIGKILL);
  int status = 0;
  waitpid(program, &status, 0);
  // Shows that the child was still in the print when it was killed and had not already reached its
  // _exit.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(allGoneWithinASecond(started)) << "a spooler process outlived the program";
  for (pid_t pid : started) kill(pid, SIGKILL);
}

}  // namespace
}  // namespace veradozi
