#include "shell/code_word_command.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "form/code_word.h"
#include "form/code_word_maker.h"

namespace veradozi {

namespace {

// Words of 4 to 26 distinct letters in an English word list (Debian's
// wamerican, 2020.12.07: 104,334 entries, of which 73,445 different words of
// the letters A to Z alone, counted once whatever their letter case), by
// length. Someone who guesses a code word tries these first.
constexpr std::array<unsigned, kLongestCodeWord - kShortestCodeWord + 1> kDictionaryWords{
    2523, 3936, 4366, 3841, 2411, 1146, 432, 130, 22, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// 18809 as "18,809".
std::string grouped(unsigned number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string bitsText(double bits) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f", bits);
  return text.data();
}

}  // namespace

std::string dictionaryLine(std::size_t length) {
  unsigned all = 0;
  for (unsigned count : kDictionaryWords) all += count;
  const unsigned ofLength = kDictionaryWords[length - kShortestCodeWord];
  return "A word from a dictionary is far weaker: " + bitsText(std::log2(all)) + " bits, one of " + grouped(all) +
         " English words of 4 to 26 distinct letters (" + (ofLength == 0 ? "none" : grouped(ofLength)) + " of " +
         std::to_string(length) + ").\n";
}

std::string codeWordAdvice(RandomSource& random, std::size_t length) {
  std::string text;
  for (std::size_t word = 0; word < kCodeWordsShown; ++word) text += randomCodeWord(random, length) + "\n";
  text +=
      "A code word of " + std::to_string(length) + " random letters has " + bitsText(codeWordBits(length)) + " bits.\n";
  return text + dictionaryLine(length);
}

}  // namespace veradozi
