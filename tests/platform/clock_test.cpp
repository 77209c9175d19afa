/*
 * Checks how a pause of SystemClock answers a watch that wakes it midway. A WokenWatch is handed
 * to the clock through watchForEnds before the pause, and its own thread then makes a pipe
 * readable. If the watch reports an end, the pause must throw StopProgram with the matching exit
 * code and signal; if it reports none, the pause must last its full time.
 */
#include "platform/clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "platform/end_watch.h"
#include "platform/failure.h"
#include "platform/key.h"

namespace veradozi {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A watch that is woken from another thread 50 ms into the pause, the way the
// terminal is woken by a signal or a key: with `end` an end has come, without
// it only keys were typed, which the watch keeps.
class WokenWatch final : public EndWatch {
 public:
  explicit WokenWatch(std::optional<Key> end) : end_(end) {
    int fds[2];
    // Non-blocking, so that the draining loop in pendingEnd stops at an empty pipe instead of
    // waiting there.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead_ = fds[0];
      wakeWrite_ = fds[1];
    }
    waker_ = std::thread([this] {
      std::this_thread::sleep_for(milliseconds(50));
      // The flag is set before the byte is written, so that a reader woken by the byte finds it
      // set. The other way round, pendingEnd could drain the byte, answer that no end had come,
      // and get no second wake.
      woken_ = true;
      char byte = 1;
      (void)!write(wakeWrite_, &byte, 1);
    });
  }
  ~WokenWatch() override {
    // Joined before the pipe is closed, so that the thread cannot write to a descriptor that is
    // gone.
    waker_.join();
    close(wakeRead_);
    close(wakeWrite_);
  }
  std::array<int, 2> wakeDescriptors() const override { return {wakeRead_, -1}; }
  std::optional<Key> pendingEnd() override {
    char byte = 0;
    while (read(wakeRead_, &byte, 1) == 1) {
    }
    // The end is handed out once; later calls answer that there is none.
    if (!woken_ || taken_ || !end_) return std::nullopt;
    taken_ = true;
    return end_;
  }

 private:
  std::optional<Key> end_;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::atomic<bool> woken_{false};
  bool taken_ = false;
  std::thread waker_;
};

TEST(SystemClockPause, AnEndDuringThePauseEndsTheProgramAtOnce) {
  struct Case {
    const char* what;
    Key end;
    int exitCode;
    int signal;
  };
  const Case cases[] = {
      {"the break key", Key::of(Key::Kind::kBreak), 255, 0},
      {"terminate", Key::of(Key::Kind::kSignal, SIGTERM), 128 + SIGTERM, SIGTERM},
      {"the terminal gone", Key::of(Key::Kind::kFailed, EIO), EIO, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WokenWatch watch(c.end);
    SystemClock clock;
    clock.watchForEnds(watch);
    const auto start = steady_clock::now();
    std::optional<StopProgram> stop;
    try {
      clock.pause(milliseconds(5000));
    } catch (const StopProgram& s) {
      stop = s;
    }
    const auto took = steady_clock::now() - start;
    ASSERT_TRUE(stop.has_value()) << "the pause was waited out";
    EXPECT_EQ(stop->exitCode, c.exitCode);
    EXPECT_EQ(stop->signal, c.signal);
    // The wake comes after about 50 ms, so this bound leaves room for a slow machine yet stays far
    // below the 5000 ms asked for.
    EXPECT_LT(took, milliseconds(1000));
  }
}

TEST(SystemClockPause, KeysTypedDuringThePauseDoNotCutItShort) {
  WokenWatch watch(std::nullopt);
  SystemClock clock;
  clock.watchForEnds(watch);
  const auto start = steady_clock::now();
  clock.pause(milliseconds(300));
  const auto took = steady_clock::now() - start;
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, milliseconds(2000));
}

}  // namespace
}  // namespace veradozi
