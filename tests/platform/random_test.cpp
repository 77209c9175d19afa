#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <span>
#include <string>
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

// The words the batches bring are numbered in the order they are fetched;
// those named in `thrownAway` are past the last whole multiple of n.
struct BatchCase {
  std::string name;
  std::uint16_t n;
  std::size_t count;
  std::set<std::size_t> thrownAway;
  std::vector<std::size_t> batchSizes;  // of every fetch, in order
};

TEST(UniformBelowEach, FetchesOneBatchWithSpareWordsAndAnotherOnlyWhenTheyRunOut) {
  std::set<std::size_t> nineThrownAway;
  for (std::size_t i = 0; i < 9; ++i) nineThrownAway.insert(i * 3);
  const std::vector<BatchCase> cases = {
      {"a line, no word thrown away", 10, 26, {}, {34}},
      {"words thrown away within the spare ones", 10, 26, {0, 5, 33}, {34}},
      {"more words thrown away than spare", 10, 26, nineThrownAway, {34, 9}},
      {"more draws than a batch holds", 148, 600, {}, {512, 96}},
      {"a bound of 1 needs no word", 1, 5, {}, {}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t limit = 65536u - 65536u % c.n;
    auto wordAt = [&](std::size_t k) {
      return static_cast<std::uint16_t>(c.thrownAway.count(k) ? 65535u : (k * 7919u) % limit);
    };
    std::vector<std::size_t> fetched;
    std::size_t k = 0;
    std::vector<std::uint16_t> values(c.count, 9999);
    uniformBelowEach(c.n, std::span(values), [&](std::span<std::uint16_t> words) {
      fetched.push_back(words.size());
      for (std::uint16_t& word : words) word = wordAt(k++);
    });
    EXPECT_EQ(fetched, c.batchSizes);
    // Each value is the next word kept, reduced; the thrown-away ones are skipped.
    std::size_t word = 0;
    for (std::size_t i = 0; i < c.count; ++i) {
      std::uint16_t expected = 0;
      if (c.n > 1) {
        while (c.thrownAway.count(word)) ++word;
        expected = static_cast<std::uint16_t>(wordAt(word++) % c.n);
      }
      ASSERT_EQ(values[i], expected) << "value " << i;
    }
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

TEST(SystemRandom, ABatchStaysBelowTheBoundAndReachesEveryValue) {
  SystemRandom random;
  std::vector<std::uint16_t> values(2000, 10);
  random.randomBelowEach(10, values);
  std::array<int, 10> seen{};
  for (std::uint16_t value : values) {
    ASSERT_LT(value, 10);
    ++seen[value];
  }
  for (int count : seen) EXPECT_GT(count, 100);  // about 200 each
}

}  // namespace
}  // namespace veradozi
