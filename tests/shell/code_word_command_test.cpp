/*
 * Checks the code word advice character for character against a random source that repeats the
 * first choice, and the dictionary sentence at lengths with and without words.
 */
#include "shell/code_word_command.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixed_random.h"

namespace veradozi {
namespace {

using testing::FixedRandom;

TEST(CodeWordCommand, FiveWordsTheirStrengthAndTheDictionarysFigure) {
  // Always the first letter left: ABCDEFGH, five times.
  FixedRandom random;
  // Eight letters without repeats give 26 * 25 * ... * 19, about 6.3e10 words, or 35.9 bits;
  // 18,809 equally likely words give log2(18809) = 14.2.
  EXPECT_EQ(codeWordAdvice(random, 8),
            "ABCDEFGH\nABCDEFGH\nABCDEFGH\nABCDEFGH\nABCDEFGH\n"
            "A code word of 8 random letters has 35.9 bits.\n"
            "A word from a dictionary is far weaker: 14.2 bits, one of 18,809 English words of 4 to 26 distinct "
            "letters (2,411 of 8).\n");
  // Each word draws its letters from 26, 25, ... down to 19 left.
  ASSERT_EQ(random.bounds.size(), 5u * 8);
  // Index 7 is the first word's eighth draw, with 26 - 7 = 19 letters left.
  EXPECT_EQ(random.bounds[0], 26);
  EXPECT_EQ(random.bounds[7], 19);
}

TEST(CodeWordCommand, DictionaryLineForEveryLength) {
  EXPECT_NE(dictionaryLine(4).find("(2,523 of 4)"), std::string::npos);
  EXPECT_NE(dictionaryLine(14).find("(1 of 14)"), std::string::npos);
  EXPECT_NE(dictionaryLine(15).find("(none of 15)"), std::string::npos);
  EXPECT_NE(dictionaryLine(26).find("(none of 26)"), std::string::npos);
}

}  // namespace
}  // namespace veradozi
