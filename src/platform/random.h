// Random numbers for the form's filler and decoy labels.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/secret_memory.h"

namespace veradozi {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Prepares the source; called once at start-up, before the first draw.
  virtual void seedRandom() = 0;
  // A whole number from 0 to n - 1, each equally likely; 0 when n is 0.
  virtual std::uint16_t randomBelow(std::uint16_t n) = 0;
  // As many draws as `values` holds, each as `randomBelow(n)` gives it, in
  // order: a line's or a form's filler at once. A source that can fetch
  // them from its origin in one go does so.
  virtual void randomBelowEach(std::uint16_t n, std::span<std::uint16_t> values) {
    for (std::uint16_t& value : values) value = randomBelow(n);
  }
};

// Draws from the operating system's cryptographically secure source, without
// modulo bias. Filler that could be rebuilt from a guessable seed would show
// which cells of a saved form hold a passcode. The draws of one request come
// from one call to the system; the words fetched are wiped once used.
class SystemRandom final : public RandomSource {
 public:
  void seedRandom() override;
  std::uint16_t randomBelow(std::uint16_t n) override;
  void randomBelowEach(std::uint16_t n, std::span<std::uint16_t> values) override;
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

// Fills `values` with draws below n, each as `uniformBelow` makes it, from
// words that `fetch` gives in batches (it fills the span it is handed). The
// first batch holds a word for every value and a few spare, for the words
// thrown away; a further batch is fetched only once those are used up. The
// words are wiped once used: they foretell the filler.
template <typename Fetch>
void uniformBelowEach(std::uint16_t n, std::span<std::uint16_t> values, Fetch&& fetch) {
  constexpr std::size_t kSpare = 8;
  std::array<std::uint16_t, 512> batch;
  std::size_t next = batch.size();
  std::size_t left = values.size();
  auto nextWord = [&]() -> std::uint32_t {
    if (next == batch.size()) {
      next = batch.size() - std::min(batch.size(), left + kSpare);
      fetch(std::span(batch).subspan(next));
    }
    return batch[next++];
  };
  for (std::uint16_t& value : values) {
    value = uniformBelow(n, nextWord);
    --left;
  }
  wipe(batch.data(), sizeof batch);
}

}  // namespace veradozi
