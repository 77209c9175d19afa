// The save command.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Asks for a name in the dialogue area and writes the form file, then the
// dated text copy. Each file is replaced whole or not at all; when one
// cannot be written the command says why, waits for a key and writes
// nothing more. A text copy that would replace the form file just written
// (the name x.txt) is not written. The form is never changed. Escape at the
// prompt writes nothing and puts the screen back as the command found it.
void saveForm(ProgramState& state, Platform& platform);

}  // namespace veradozi
