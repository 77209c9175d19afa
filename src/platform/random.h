// Random numbers for the form's filler and decoy labels.
#pragma once

#include <cstdint>

namespace veradozi {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Prepares the source; called once at start-up, before the first draw.
  virtual void seedRandom() = 0;
  // A whole number from 0 to n - 1, each equally likely; 0 when n is 0.
  virtual std::uint16_t randomBelow(std::uint16_t n) = 0;
};

// Draws from the operating system's cryptographically secure source, without
// modulo bias. Filler that could be rebuilt from a guessable seed would show
// which cells of a saved form hold a passcode.
class SystemRandom final : public RandomSource {
 public:
  void seedRandom() override;
  std::uint16_t randomBelow(std::uint16_t n) override;
};

// Unbiased reduction of uniform 16-bit words to [0, n): words at or above the
// largest multiple of n are thrown away and the next one is taken.
template <typename NextWord>
std::uint16_t uniformBelow(std::uint16_t n, NextWord&& next) {
  if (n <= 1) return 0;
  const std::uint32_t limit = 65536u - (65536u % n);
  for (;;) {
    std::uint32_t word = next();
    if (word < limit) return static_cast<std::uint16_t>(word % n);
  }
}

}  // namespace veradozi
