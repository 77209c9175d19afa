// The load command.
#pragma once

#include <string>

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Lists the form files of the working directory under the form, asks for a
// name and replaces every cell and label of the form with what that file
// holds. A file that cannot be read leaves the form as it was: the command
// says why and waits for a key. It ends by clearing the screen. Escape at
// the prompt reads nothing and puts the screen back as the command found it.
//
// Every name opens when typed as the listing shows it: a name cut short
// opens the one listed file it was cut from, and one shown with "?" for
// characters the screen lacks opens the one file the file system lists so.
// Where two files are listed alike, that name is "Ambiguous file name".
void loadForm(ProgramState& state, Platform& platform);

// A name as the listing shows it. One that would run into the next name is
// cut, its 14th character a tilde, so one column of every slot stays blank
// between neighbours.
std::string listedName(const std::string& name);

}  // namespace veradozi
