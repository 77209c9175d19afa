// The print command.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Sends the form, dated today, to the printer as one job of 20 lines, each
// ending in carriage return and line feed. On a failure it says why in the
// dialogue area and waits for a key; the form is never changed.
void printForm(ProgramState& state, Platform& platform);

}  // namespace veradozi
