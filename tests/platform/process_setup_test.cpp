#include "platform/process_setup.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace veradozi {
namespace {

// The set-up runs in a child process, so this test program keeps its own
// settings; the child reports what it finds as bits of its exit status.
TEST(ProcessSetUp, MakesNoCoreDumpsAndIgnoresBrokenPipes) {
  constexpr int kCoreLimit = 1, kDumpable = 2, kPipe = 4;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setUpProcess();
    int found = 0;
    rlimit core{};
    if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) found |= kCoreLimit;
    if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) found |= kDumpable;
    struct sigaction pipe {};
    if (sigaction(SIGPIPE, nullptr, &pipe) != 0 || pipe.sa_handler != SIG_IGN) found |= kPipe;
    _exit(found);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  const int found = WEXITSTATUS(status);
  EXPECT_EQ(found & kCoreLimit, 0) << "the core file size limit is not 0";
  EXPECT_EQ(found & kDumpable, 0) << "the process is still dumpable";
  EXPECT_EQ(found & kPipe, 0) << "SIGPIPE is not ignored";
}

}  // namespace
}  // namespace veradozi
