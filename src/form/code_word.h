// The code word screen: asks until an entry of 4 to 26 distinct letters is
// typed, then confirms it in upper case and waits for a key.
#pragma once

#include <string>
#include <string_view>

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// A code word has 4 to 26 letters, no letter twice.
inline constexpr std::size_t kShortestCodeWord = 4;
inline constexpr std::size_t kLongestCodeWord = 26;

// The message line for the first problem of an entry, or empty text when
// the entry is a valid code word.
std::string codeWordProblem(std::string_view entry);

// Runs the screen; on return CodeWord holds the accepted word in upper case
// and choiceKey the key that closed the confirmation.
void enterCodeWord(ProgramState& state, Platform& platform);

}  // namespace veradozi
