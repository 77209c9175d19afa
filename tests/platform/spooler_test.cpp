// The real printer against stand-in spoolers: small shell scripts named lp
// and lpr in a directory placed first on PATH.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/printer.h"

namespace veradozi {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A file that was never written reads as an empty text, so a script that did not run shows up as a
// failed comparison and not as an exception.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A job that looks like a printout, with a byte above 127 in it.
std::string sampleJob() {
  // Twenty lines of 25 bytes make 500 bytes, little enough to fit in a pipe even if nobody reads
  // it. The hexadecimal escape ends at the space after E9, since a space is no hexadecimal digit.
  std::string job;
  for (int i = 0; i < 20; ++i) job += "       " + std::to_string(i % 10) + "   A B C \xE9 line\r\n";
  return job;
}

// Gives each test an empty directory of its own and puts PATH back afterwards. PATH belongs to the
// whole process, so a change left behind would reach the tests that run later.
class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vz-spooler.XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    // Copied at once, because a later setenv may invalidate the pointer that getenv gave. The
    // check keeps a null pointer out of the string.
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
    out << "#!/bin/sh\nPATH=/usr/bin:/bin\nD='" << dir_.string() << "'\n" << body << "\n";
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    out.close();
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  void searchOnlyTestDirectory() { setenv("PATH", dir_.c_str(), 1); }
  void searchTestDirectoryFirst() { setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1); }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(Spooler, JobGoesToTheSpoolersInputAndNothingOfTheProgramLeaksToIt) {
  // The script examines itself through /proc. Field 6 of stat is the session id, which equals the
  // shell's own pid just when it leads a session; the quotes around $$ leave the awk program for a
  // moment so that the shell fills in that pid.
  addSpooler("lp",
             "cat >\"$D/job\"\n"
             "echo \"$#\" >\"$D/args\"\n"
             "s0=$(readlink /proc/$$/fd/0); s1=$(readlink /proc/$$/fd/1); s2=$(readlink /proc/$$/fd/2)\n"
             "echo \"$s0 $s1 $s2\" >\"$D/streams\"\n"
             "if [ -e /proc/$$/fd/37 ]; then echo open; else echo closed; fi >\"$D/fd37\"\n"
             "awk '{print (($6 == '$$') ? \"leader\" : \"member\")}' /proc/$$/stat >\"$D/session\"\n"
             "grep SigIgn /proc/$$/status >\"$D/ignored\"\n"
             "echo 'request id is fake-1 (1 file(s))'");
  searchTestDirectoryFirst();
  // A descriptor the program holds open, and SIGPIPE ignored, as the
  // program itself runs.
  int held = open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  // The number is fixed so that the script can ask for it by name. dup2 leaves close-on-exec off
  // on the new descriptor, so it would pass into the spooler unless the printer prevents that.
  ASSERT_EQ(dup2(held, 37), 37);
  close(held);
  // An ignored signal stays ignored across exec, unlike one with a handler, so the spooler would
  // inherit this setting if it were not reset for it.
  auto oldPipe = std::signal(SIGPIPE, SIG_IGN);

  PrintResult result = SpoolerPrinter().printJob(sampleJob());

  std::signal(SIGPIPE, oldPipe);
  close(37);
  EXPECT_TRUE(result.printed) << result.reason;
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
  EXPECT_EQ(readAll(dir_ / "args"), "0\n");
  // Its standard streams are pipes of the program's, never the terminal.
  std::istringstream streams(readAll(dir_ / "streams"));
  std::string in, out, err;
  streams >> in >> out >> err;
  EXPECT_TRUE(in.starts_with("pipe:")) << in;
  EXPECT_TRUE(out.starts_with("pipe:")) << out;
  EXPECT_TRUE(err.starts_with("pipe:")) << err;
  EXPECT_NE(out, err);
  EXPECT_EQ(readAll(dir_ / "fd37"), "closed\n");
  EXPECT_EQ(readAll(dir_ / "session"), "leader\n");  // in a session of its own: no terminal
  // SigIgn is a hexadecimal mask; SIGPIPE (13) is bit 12.
  std::string ignored = readAll(dir_ / "ignored");
  // If SIGPIPE were ignored, a field of 0000000000001000 would give 4096, which is 1 shifted left
  // by 12, and the check below would fail. stoul skips the tab after the colon.
  unsigned long mask = std::stoul(ignored.substr(ignored.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ul << (SIGPIPE - 1)), 0ul) << ignored;
}

TEST_F(Spooler, UsesLpAndLprOnlyWhereThereIsNoLp) {
  struct Case {
    bool lp, lpr;
    std::string ran;
  };
  // The scripts append to "ran", so if both ran for one job the file would hold two lines and not
  // match.
  const Case cases[] = {{true, false, "lp"}, {false, true, "lpr"}, {true, true, "lp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ran + (c.lp && c.lpr ? " of both" : " alone"));
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    if (c.lp) addSpooler("lp", "cat >\"$D/job\"; echo lp >>\"$D/ran\"");
    if (c.lpr) addSpooler("lpr", "cat >\"$D/job\"; echo lpr >>\"$D/ran\"");
    searchOnlyTestDirectory();
    PrintResult result = SpoolerPrinter().printJob(sampleJob());
    EXPECT_TRUE(result.printed) << result.reason;
    EXPECT_EQ(readAll(dir_ / "ran"), c.ran + "\n");
    EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
  }
}

// The expected words are those of a missing file, ENOENT (2), and not those of a denied
// permission, although a file named lp is there.
TEST_F(Spooler, NoSpoolerAtAllIsAFailureInTheSystemsWords) {
  // An lp that is not executable does not count either.
  std::ofstream(dir_ / "lp") << "#!/bin/sh\nexit 0\n";
  searchOnlyTestDirectory();
  PrintResult result = SpoolerPrinter().printJob(sampleJob());
  EXPECT_FALSE(result.printed);
  EXPECT_EQ(result.reason, "lp: No such file or directory (error 2)");
}

TEST_F(Spooler, ARefusalGivesTheSpoolersOwnWords) {
  const std::string bigJob(256 * 1024, 'x');  // more than a pipe holds
  struct Case {
    const char* what;
    std::string script;
    std::string job;
    std::string reason;
  };
  // Words on standard error win over those on standard output, and both win over the bare status.
  // In the fourth case the empty line and the line of spaces are passed over, the tab and the
  // escape byte each become a space, and the ends are trimmed, which leaves "lp: bad job". The two
  // big jobs cannot fit in the pipe, so the printer is sure to notice that nobody reads; an exit
  // status of 0 does not make that a success.
  const Case cases[] = {
      {"words on standard error", "cat >/dev/null; echo 'request id is x-1'; "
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
      {"killed", "kill -KILL $$", sampleJob(), "lp: Killed (error 162)"},
      {"ended well without reading the job", "exit 0", bigJob, "lp: Broken pipe (error 160)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing the same name again replaces the script of the case before.
    addSpooler("lp", c.script);
    searchTestDirectoryFirst();
    // With the default action, writing to a pipe that has no reader would end the test program
    // itself. Ignored, the write fails with EPIPE, the "Broken pipe" of the last case.
    auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    PrintResult result = SpoolerPrinter().printJob(c.job);
    std::signal(SIGPIPE, oldPipe);
    EXPECT_FALSE(result.printed);
    EXPECT_EQ(result.reason, c.reason);
  }
}

// A zombie counts as gone: it runs no more, and the test is not its parent and so cannot reap it.
bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The last parenthesis is sought because the process name before it may itself hold spaces or
  // parentheses. In "123 (sleep) Z 1" it is at index 10, and the state letter at index 12.
  std::size_t close = text.rfind(')');
  return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

// Waits up to 2 seconds (100 times 20 ms) for the script to create the file. If it never appears,
// stol throws on the empty text and the test fails.
pid_t pidIn(const fs::path& file) {
  for (int i = 0; i < 100 && !fs::exists(file); ++i) std::this_thread::sleep_for(milliseconds(20));
  return static_cast<pid_t>(std::stol(readAll(file)));
}

TEST_F(Spooler, ASpoolerThatDoesNotAnswerIsStoppedWithWhatItStarted) {
  // The shell waits for a child of its own, so ending the shell alone would leave the sleep
  // running for its 30 seconds.
  addSpooler("lp", "sleep 30 & echo $! >\"$D/helper\"; wait");
  searchTestDirectoryFirst();
  auto start = std::chrono::steady_clock::now();
  PrintResult result = SpoolerPrinter(milliseconds(500)).printJob(sampleJob());
  auto took = std::chrono::steady_clock::now() - start;

  EXPECT_FALSE(result.printed);
  // The limit of 500 ms is told as 1 second: the message does not say 0 seconds for a part of one.
  EXPECT_EQ(result.reason, "lp did not answer within 1 second (error 152)");
  EXPECT_LT(took, seconds(5));
  pid_t helper = pidIn(dir_ / "helper");
  bool gone = false;
  // A killed process takes a moment to disappear, so the check is repeated for up to 2 seconds.
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = processGone(helper);
    if (!gone) std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_TRUE(gone) << "the spooler's helper " << helper << " still runs";
  if (!gone) kill(helper, SIGKILL);
}

TEST_F(Spooler, AHelperLeftHoldingTheOutputDoesNotKeepThePrintWaiting) {
  // The sleep inherits the script's output pipes, which therefore reach no end of file for 30
  // seconds although lp itself has ended. A printer that waited for that end would overrun the 5
  // seconds allowed below.
  addSpooler("lp", "cat >\"$D/job\"; sleep 30 & echo $! >\"$D/helper\"; exit 0");
  searchTestDirectoryFirst();
  auto start = std::chrono::steady_clock::now();
  PrintResult result = SpoolerPrinter(seconds(20)).printJob(sampleJob());
  auto took = std::chrono::steady_clock::now() - start;

  EXPECT_TRUE(result.printed) << result.reason;
  EXPECT_LT(took, seconds(5));
  EXPECT_EQ(readAll(dir_ / "job"), sampleJob());
  kill(pidIn(dir_ / "helper"), SIGKILL);
}

}  // namespace
}  // namespace veradozi
