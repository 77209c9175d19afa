/*
 * Checks that a Descriptor closes the file descriptor it owns when it is destroyed, given another
 * or assigned over, and that a move or a release leaves it empty with the descriptor still open.
 * The tests keep the raw number aside and ask the system whether it is still open.
 */
#include "platform/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace veradozi {
namespace {

// A closed number may be given out again by the next open, so the tests check it before they open
// another.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Descriptor, ClosesWhatItHoldsOnEveryWayItLetsGo) {
  int first = openNull();
  {
    Descriptor held{first};
    EXPECT_TRUE(held.isOpen());
  }
  EXPECT_FALSE(isOpen(first)) << "not closed when it went";

  Descriptor held{openNull()};
  const int replaced = held.get();
  // The new descriptor is opened before reset runs, so it cannot get the old number and hide the
  // close.
  held.reset(openNull());
  EXPECT_FALSE(isOpen(replaced)) << "not closed when given another";
  const int moved = held.get();
  Descriptor other{openNull()};
  const int overwritten = other.get();
  other = std::move(held);
  EXPECT_FALSE(isOpen(overwritten)) << "not closed when another was moved in";
  EXPECT_EQ(other.get(), moved);
  EXPECT_FALSE(held.isOpen());
  EXPECT_TRUE(isOpen(moved));

  // Moved into a new owner, it is that owner's alone: closed once, when that
  // owner goes.
  {
    Descriptor taken{std::move(other)};
    EXPECT_EQ(taken.get(), moved);
    EXPECT_FALSE(other.isOpen());
  }
  EXPECT_FALSE(isOpen(moved)) << "not closed when the owner it was moved to went";
}

TEST(Descriptor, ReleaseHandsOverAndCloseSaysHowItWent) {
  Descriptor held{openNull()};
  const int fd = held.release();
  EXPECT_FALSE(held.isOpen());
  EXPECT_TRUE(isOpen(fd)) << "a released descriptor was closed";
  Descriptor again{fd};
  EXPECT_EQ(again.close(), 0);
  EXPECT_FALSE(isOpen(fd));
  EXPECT_EQ(again.close(), EBADF) << "closing nothing is no success";
}

}  // namespace
}  // namespace veradozi
