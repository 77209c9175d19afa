#include "files/command_failure.h"

#include <string>

#include "form/screen_layout.h"

namespace veradozi {

void reportCommandFailure(Platform& platform, std::string_view message) {
  Console& console = platform.console;
  console.moveCursor(1, kDialogueTop);
  for (int row = kDialogueTop; row <= kDialogueBottom; ++row) console.writeLine(std::string(kDialogueWidth, ' '));
  console.moveCursor(4, kDialogueTop + 1);
  console.writeText(message);
  (void)console.readKey();
}

}  // namespace veradozi
