// The line editor dialogue: marks the chosen line, reads its new label,
// offers the six character sets and reads the passcode until every character
// belongs to the chosen set and there is a column for each. It writes only in
// the dialogue area and in the row of the chosen line; placing the passcode
// in the form is left to changeLine.
#pragma once

#include <string_view>

#include "form/form.h"
#include "form/pools.h"
#include "screen/platform.h"

namespace veradozi {

// The pool of set `number` (1 to 6).
std::string_view setPool(int number, const ProgramState& state);

// Whether every character of `text` occurs somewhere in `pool`, exactly
// (case matters). Only membership counts; empty text always belongs.
bool belongsToSet(std::string_view text, std::string_view pool);

// Runs the dialogue for the line whose digit is in choiceKey. On return
// LineNo, Label (six characters), CharSet, SetName and Passcode hold the
// answers; the passcode belongs to CharSet and is no longer than CodeWord.
// Escape at any of its prompts cancels it: it gives false, and the screen
// is put back as the dialogue found it; the answers so far are not to be
// used.
[[nodiscard]] bool askLineEntry(ProgramState& state, Platform& platform);

}  // namespace veradozi
