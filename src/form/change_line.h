// Hiding a passcode: the line editor dialogue, then a fresh line of filler
// with the passcode's characters in the columns the code word names.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

void changeLine(ProgramState& state, Platform& platform);

}  // namespace veradozi
