// The form screen: the ten lines with their labels between two column
// headers, and the command menu below; then one key for the command loop.
#pragma once

#include "form/form.h"
#include "form/screen_layout.h"
#include "screen/platform.h"

namespace veradozi {

// Draws the form and the menu, then waits for a key and stores it in choiceKey.
// With lockAfter set, a wait that long without a key locks the screen first.
void showForm(ProgramState& state, Platform& platform);

}  // namespace veradozi
