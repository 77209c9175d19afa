#include "shell/form_screen.h"

#include <string>

namespace veradozi {

namespace {

const std::string kColumnHeader = "     A B C D E F G H I J K L M N O P Q R S T U V W X Y Z   label";

std::string menuText(const char* text) {
  std::string line = text;
  line.resize(kDialogueWidth, ' ');
  return line;
}

}  // namespace

void showForm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.moveCursor(3, 2);
  console.writeLine(kColumnHeader);
  for (int line = 0; line < kFormLines; ++line) {
    const int row = kFirstFormRow + line;
    console.moveCursor(3, row);
    console.writeText(line);
    console.moveCursor(8, row);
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
  console.moveCursor(3, 15);
  console.writeLine(kColumnHeader);

  console.moveCursor(1, kDialogueTop);
  console.writeLine(std::string(kDialogueWidth, ' '));
  console.writeLine(menuText("enter 0..9 to change a line"));
  console.writeLine(menuText("      S,s to save the data"));
  console.writeLine(menuText("      L,l to load new data"));
  console.writeLine(menuText("      P,p to print the form"));
  console.writeLine(menuText("      X to exit."));
  console.moveCursor(3, kDialogueTop);
  console.writeText("    ");

  while (!console.keyPressed()) {
  }
  state.choiceKey = console.readKey();
}

}  // namespace veradozi
