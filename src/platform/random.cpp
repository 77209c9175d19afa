#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "platform/failure.h"

namespace veradozi {

namespace {
std::uint16_t secureWord() {
  std::uint16_t word = 0;
  for (;;) {
    ssize_t got = getrandom(&word, sizeof word, 0);
    if (got == static_cast<ssize_t>(sizeof word)) return word;
    if (got < 0 && errno != EINTR) {
      // Without a secure source no form may be made at all.
      stopWithReport(static_cast<std::uint16_t>(errno), Location::of(std::source_location::current()));
    }
  }
}
}  // namespace

void SystemRandom::seedRandom() {
  // The system source needs no seed; one draw proves that it answers.
  (void)secureWord();
}

std::uint16_t SystemRandom::randomBelow(std::uint16_t n) { return uniformBelow(n, secureWord); }

}  // namespace veradozi
