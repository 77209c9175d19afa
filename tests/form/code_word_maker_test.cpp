#include "form/code_word_maker.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "form/code_word.h"
#include "platform/random.h"

namespace veradozi {
namespace {

TEST(CodeWordMaker, EveryWordHasTheLengthInDistinctCapitals) {
  SystemRandom random;
  random.seedRandom();
  for (std::size_t length = kShortestCodeWord; length <= kLongestCodeWord; ++length) {
    for (int word = 0; word < 200; ++word) {
      const std::string made = randomCodeWord(random, length);
      ASSERT_EQ(made.size(), length) << made;
      std::array<bool, 26> seen{};
      for (char letter : made) {
        ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << made;
        ASSERT_FALSE(seen[static_cast<std::size_t>(letter - 'A')]) << made;
        seen[static_cast<std::size_t>(letter - 'A')] = true;
      }
      // A code word the code word screen itself would take.
      ASSERT_EQ(codeWordProblem(made), "") << made;
    }
  }
}

// Chi-square statistics of 10,000 words of 8 letters from the system's
// source, with 25 degrees of freedom. Above 80 a fair source lands with a
// chance of 1.1e-7 for each of the three statistics, so this test fails by
// chance less than once in three million runs; a source or a drawing that
// favours some letters lands far above (one letter drawn a fifth more often
// than the others gives about 170 over the 80,000 letters).
constexpr double kChiSquareLimit = 80.0;
constexpr int kWords = 10000;
constexpr std::size_t kLength = 8;

// Counts of the 26 letters against `expected` each, with their variance
// per count relative to a multinomial's: a word holds each letter at most
// once, so each count varies as a binomial of kWords words, p = 8/26, and
// the counts' covariance is that of a multinomial times (26 - 8) / 25.
double chiSquare(const std::array<int, 26>& counts, double expected, double varianceRatio) {
  double sum = 0;
  for (int count : counts) sum += (count - expected) * (count - expected) / expected;
  return sum / varianceRatio;
}

TEST(CodeWordMaker, LettersComeWithTheFrequenciesOfChance) {
  SystemRandom random;
  random.seedRandom();
  std::array<int, 26> everywhere{};
  std::array<int, 26> first{};
  std::array<int, 26> last{};
  for (int word = 0; word < kWords; ++word) {
    const std::string made = randomCodeWord(random, kLength);
    for (char letter : made) ++everywhere[static_cast<std::size_t>(letter - 'A')];
    ++first[static_cast<std::size_t>(made.front() - 'A')];
    ++last[static_cast<std::size_t>(made.back() - 'A')];
  }
  const double inWords = chiSquare(everywhere, kWords * kLength / 26.0, (26.0 - kLength) / 25.0);
  EXPECT_LT(inWords, kChiSquareLimit) << "all letters";
  // Each place of a word on its own is one draw of 26: a plain chi-square.
  EXPECT_LT(chiSquare(first, kWords / 26.0, 1.0), kChiSquareLimit) << "first letters";
  EXPECT_LT(chiSquare(last, kWords / 26.0, 1.0), kChiSquareLimit) << "last letters";
}

TEST(CodeWordMaker, StrengthIsTheLogarithmOfTheNumberOfWords) {
  for (std::size_t length = kShortestCodeWord; length <= kLongestCodeWord; ++length) {
    // log2(26! / (26 - length)!), by way of the gamma function.
    const double bits = (std::lgamma(27.0) - std::lgamma(27.0 - static_cast<double>(length))) / std::log(2.0);
    EXPECT_NEAR(codeWordBits(length), bits, 1e-9) << length;
  }
  EXPECT_NEAR(codeWordBits(4), std::log2(26.0 * 25 * 24 * 23), 1e-12);
}

}  // namespace
}  // namespace veradozi
