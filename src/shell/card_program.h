// The card writer is a program of its own, which `veradozi --pdf` starts in
// its place: the drawing libraries the card needs (cairo, fontconfig and
// theirs, some two megabytes) are then never loaded by an interactive run.
#pragma once

#include <string>

#include "platform/refusal.h"

namespace veradozi {

// Where the card writer is: beside the program in the build tree, in the
// program's own directory of helpers once installed. Empty when in neither.
std::string cardProgramPath();

// Replaces this process with the card writer, which gets the same command
// line. Comes back only when it cannot be started, with the refusal.
Refusal runCardProgram(char** argv);

}  // namespace veradozi
