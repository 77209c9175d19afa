#include "shell/program.h"

#include "files/load_form.h"
#include "files/print_form.h"
#include "files/save_form.h"
#include "form/change_line.h"
#include "form/check_line.h"
#include "form/code_word.h"
#include "form/new_form.h"
#include "shell/form_screen.h"

namespace veradozi {

int runProgram(ProgramState& state, Platform& platform) {
  platform.random.seedRandom();
  enterCodeWord(state, platform);
  // The key that closed the confirmation is never taken as a command.
  state.choiceKey = ' ';
  newForm(state, platform);
  platform.console.clearScreen();

  while (state.choiceKey != 'X') {
    showForm(state, platform);
    const char key = state.choiceKey;
    if (key >= '0' && key <= '9') changeLine(state, platform);
    if (upperCase(key) == 'S') saveForm(state, platform);
    if (upperCase(key) == 'L') loadForm(state, platform);
    if (upperCase(key) == 'P') printForm(state, platform);
    if (upperCase(key) == 'V') checkLine(state, platform);
  }
  platform.console.clearScreen();
  return 0;
}

}  // namespace veradozi
