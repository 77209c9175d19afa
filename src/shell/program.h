// The run of the program: code word, a new form, then the command loop
// until an upper-case X.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Runs the whole program on the given services and gives the exit code of a
// normal end. Stops of other kinds leave as StopProgram.
int runProgram(ProgramState& state, Platform& platform);

}  // namespace veradozi
