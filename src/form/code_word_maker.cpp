#include "form/code_word_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace veradozi {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}  // namespace

std::string randomCodeWord(RandomSource& random, std::size_t length) {
  // The first `taken` letters of `letters` are the word so far; the next
  // one is drawn from the rest and swapped to the front of them.
  std::string letters(kAlphabet);
  for (std::size_t taken = 0; taken < length && taken < letters.size(); ++taken) {
    const auto left = static_cast<std::uint16_t>(letters.size() - taken);
    std::swap(letters[taken], letters[taken + random.randomBelow(left)]);
  }
  letters.resize(std::min(length, letters.size()));
  return letters;
}

double codeWordBits(std::size_t length) {
  double bits = 0;
  for (std::size_t taken = 0; taken < length && taken < kAlphabet.size(); ++taken) {
    bits += std::log2(static_cast<double>(kAlphabet.size() - taken));
  }
  return bits;
}

}  // namespace veradozi
