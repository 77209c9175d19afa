#include "files/command_failure.h"

#include <string>

#include "form/dialogue.h"

namespace veradozi {

namespace {
constexpr int kMessageColumn = 4;
}  // namespace

void reportCommandFailure(Platform& platform, std::string_view message) {
  Console& console = platform.console;
  blankDialogueRows(console);
  console.moveCursor(kMessageColumn, dialogueRow(kPromptOffset));
  console.writeText(message);
  (void)console.readKey();
  // A long message runs on past the dialogue area, where the form screen
  // does not draw; it is taken away again so none of it stays behind.
  console.moveCursor(kMessageColumn, dialogueRow(kPromptOffset));
  console.writeText(std::string(message.size(), ' '));
}

}  // namespace veradozi
