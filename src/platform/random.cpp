#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "platform/failure.h"

namespace veradozi {

namespace {

// Fills `words` from the system's source: one call, unless a signal cuts a
// long request short.
void secureWords(std::span<std::uint16_t> words) {
  auto* bytes = reinterpret_cast<unsigned char*>(words.data());
  std::size_t done = 0;
  while (done < words.size_bytes()) {
    const ssize_t got = getrandom(bytes + done, words.size_bytes() - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // Without a secure source no form may be made at all.
      stopWithReport(static_cast<std::uint16_t>(errno), Location::of(std::source_location::current()));
    }
  }
}

std::uint16_t secureWord() {
  std::uint16_t word = 0;
  secureWords({&word, 1});
  return word;
}

}  // namespace

void SystemRandom::seedRandom() {
  // The system source needs no seed; one draw proves that it answers.
  (void)secureWord();
}

std::uint16_t SystemRandom::randomBelow(std::uint16_t n) { return uniformBelow(n, secureWord); }

void SystemRandom::randomBelowEach(std::uint16_t n, std::span<std::uint16_t> values) {
  uniformBelowEach(n, values, secureWords);
}

}  // namespace veradozi
