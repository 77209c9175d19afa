#include "shell/form_screen.h"

#include <string>

#include "form/dialogue.h"
#include "form/lock_screen.h"

namespace veradozi {

namespace {

const std::string kColumnHeader = "     A B C D E F G H I J K L M N O P Q R S T U V W X Y Z   label";

}  // namespace

void showForm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.moveCursor(kNumberColumn, kHeaderRow);
  console.writeLine(kColumnHeader);
  for (int line = 0; line < kFormLines; ++line) {
    const int row = formRow(line);
    console.moveCursor(kNumberColumn, row);
    console.writeText(line);
    console.moveCursor(cellColumn(1), row);
    for (int column = 1; column <= kFormColumns; ++column) {
      console.writeText(state.form.cell(line, column));
      console.writeText(' ');
    }
    // The spaces behind the label also wipe the editing marker of a line
    // that was just changed.
    console.writeText("  ");
    console.writeText(state.form.label(line));
    console.writeText(std::string(13, ' '));
  }
  console.moveCursor(kNumberColumn, kLowerHeaderRow);
  console.writeLine(kColumnHeader);

  console.moveCursor(1, kDialogueTop);
  console.writeLine(padded(""));
  console.writeLine(padded("enter 0..9 to change a line"));
  console.writeLine(padded("      S,s to save the data"));
  console.writeLine(padded("      L,l to load new data"));
  console.writeLine(padded("      P,p to print the form"));
  console.writeLine(padded("      X to exit."));
  console.moveCursor(kNumberColumn, kDialogueTop);
  console.writeText("    ");

  lockWhileIdle(state, platform);
  // readKey waits in the operating system until a key comes; a key typed
  // ahead is taken at once.
  state.choiceKey = console.readKey();
}

}  // namespace veradozi
