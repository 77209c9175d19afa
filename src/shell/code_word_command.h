// `veradozi --codeword [N]`: five code words of N random letters to choose
// from, with the strength of such a word and what a word from a dictionary
// would give instead. It needs no terminal.
#pragma once

#include <cstddef>
#include <string>

#include "platform/random.h"

namespace veradozi {

inline constexpr std::size_t kCodeWordsShown = 5;
inline constexpr std::size_t kDefaultCodeWordLength = 8;

// The five words, one a line, then the line of the strength in bits and
// the line of the dictionary's figure; each line ends in a line feed.
std::string codeWordAdvice(RandomSource& random, std::size_t length);

// The line about a dictionary word, which does not depend on the random
// letters: the measured count of English words of `length` distinct letters
// and of every length a code word may have.
std::string dictionaryLine(std::size_t length);

}  // namespace veradozi
