#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace veradozi {
namespace {

TEST(UniformBelow, BoundsOfZeroAndOneGiveZeroWithoutDrawing) {
  int draws = 0;
  auto next = [&] { return ++draws, 12345u; };
  EXPECT_EQ(uniformBelow(0, next), 0);
  EXPECT_EQ(uniformBelow(1, next), 0);
  EXPECT_EQ(draws, 0);
}

TEST(UniformBelow, WordsPastTheLastWholeMultipleAreRedrawn) {
  // For n = 10 the last whole multiple below 65536 is 65530: words 65530 to
  // 65535 would favour 0 to 5, so they are thrown away.
  std::vector<std::uint32_t> words = {65535, 65530, 65529};
  std::size_t i = 0;
  EXPECT_EQ(uniformBelow(10, [&] { return words[i++]; }), 9);
  EXPECT_EQ(i, 3u);
}

TEST(UniformBelow, EveryValueOfEveryWordCountsOnce) {
  // Over all 65536 words, each result is given equally often: no bias.
  for (std::uint16_t n : std::array<std::uint16_t, 6>{10, 26, 52, 100, 144, 148}) {
    std::vector<int> counts(n, 0);
    for (std::uint32_t word = 0; word < 65536; ++word) {
      bool taken = false;
      std::uint16_t value = uniformBelow(n, [&]() -> std::uint32_t {
        if (taken) return 0;  // a redraw: the word was thrown away
        taken = true;
        return word;
      });
      if (word < 65536u - 65536u % n) ++counts[value];
    }
    for (int c : counts) EXPECT_EQ(c, counts[0]) << "n = " << n;
  }
}

TEST(SystemRandom, StaysBelowTheBoundAndReachesEveryValue) {
  SystemRandom random;
  random.seedRandom();
  EXPECT_EQ(random.randomBelow(0), 0);
  EXPECT_EQ(random.randomBelow(1), 0);
  std::array<int, 10> seen{};
  for (int i = 0; i < 2000; ++i) {
    std::uint16_t value = random.randomBelow(10);
    ASSERT_LT(value, 10);
    ++seen[value];
  }
  for (int count : seen) EXPECT_GT(count, 100);  // about 200 each
}

}  // namespace
}  // namespace veradozi
