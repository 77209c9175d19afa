// A save, load or print that fails does not end the program: the command
// says what went wrong in the dialogue area, waits for a key, and returns to
// the form screen with the form as it was.
#pragma once

#include <string_view>

#include "screen/platform.h"

namespace veradozi {

// Blanks the dialogue area, writes `message` from column 4 of row 18, waits
// for one key and blanks the message again.
void reportCommandFailure(Platform& platform, std::string_view message);

}  // namespace veradozi
