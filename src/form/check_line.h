// Checking a line: asks for a line's digit and a passcode, typed with nothing
// shown, and says only whether the line holds that passcode under the code
// word. It writes in the dialogue area alone and changes nothing: not the
// form, not the state, and it keeps nothing of what was typed.
#pragma once

#include <string_view>

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Whether the cells of `line` under the first k letters of `codeWord`, k the
// passcode's length, are the passcode's characters in order. A passcode
// longer than the code word is held by no line; an empty one by every line.
// The time it takes depends on the passcode's length alone, never on where
// a character differs.
bool lineHoldsPasscode(const Form& form, int line, std::string_view codeWord, std::string_view passcode);

// The dialogue. Escape at either prompt cancels it and puts the screen back
// as it found it; after the answer, any key ends it.
void checkLine(const ProgramState& state, Platform& platform);

}  // namespace veradozi
