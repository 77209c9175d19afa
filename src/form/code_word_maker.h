// Code words made at random, for a user who would otherwise choose a word
// from memory: the letters are drawn from the random source one after the
// other, each from those not yet taken, so that every arrangement of
// `length` distinct letters is equally likely.
#pragma once

#include <cstddef>
#include <string>

#include "platform/random.h"

namespace veradozi {

// `length` distinct capital letters, from 4 to 26 (kShortestCodeWord to
// kLongestCodeWord).
std::string randomCodeWord(RandomSource& random, std::size_t length);

// The strength of a random code word of `length` letters in bits: the
// logarithm to base 2 of the number of such words, 26! / (26 - length)!.
double codeWordBits(std::size_t length);

}  // namespace veradozi
