// The run of the program: code word, a new form, then the command loop
// until an upper-case X.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Runs the whole program on the given services, to its normal end with the
// screen cleared. Every other end leaves as StopProgram.
void runProgram(ProgramState& state, Platform& platform);

}  // namespace veradozi
