#include "shell/program.h"

#include "form/code_word.h"
#include "form/new_form.h"
#include "shell/commands.h"
#include "shell/form_screen.h"

namespace veradozi {

void runProgram(ProgramState& state, Platform& platform) {
  platform.random.seedRandom();
  enterCodeWord(state, platform);
  // The key that closed the confirmation is never taken as a command.
  state.choiceKey = ' ';
  newForm(state, platform);
  platform.console.clearScreen();

  for (;;) {
    showForm(state, platform);
    const Command* command = commandFor(state.choiceKey);
    if (command == nullptr) continue;
    if (command->run == nullptr) break;
    command->run(state, platform);
  }
  platform.console.clearScreen();
  platform.console.show();
}

}  // namespace veradozi
