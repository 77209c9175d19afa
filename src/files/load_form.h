// The load command.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Lists the form files of the working directory under the form, asks for a
// name and replaces every cell and label of the form with what that file
// holds. A file that cannot be read leaves the form as it was: the command
// says why and waits for a key. It ends by clearing the screen. Escape at
// the prompt reads nothing and puts the screen back as the command found it.
void loadForm(ProgramState& state, Platform& platform);

}  // namespace veradozi
