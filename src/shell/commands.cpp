#include "shell/commands.h"

#include <array>

#include "files/load_form.h"
#include "files/print_form.h"
#include "files/save_form.h"
#include "form/change_line.h"
#include "form/check_line.h"

namespace veradozi {

namespace {

// Only the upper-case X ends; a lower-case x is no command.
constexpr std::array kCommands{
    Command{"0123456789", changeLine, "Change the line of that number"},
    Command{"Ss", saveForm, "Save the form"},
    Command{"Ll", loadForm, "Load a form file"},
    Command{"Pp", printForm, "Print the form on the default printer"},
    // The check changes nothing, so it is given the state to read alone.
    Command{"Vv", [](ProgramState& state, Platform& platform) { checkLine(state, platform); }, "Check a line"},
    Command{"X", nullptr, "Ends the program at once, without saving and without asking"},
};

}  // namespace

std::span<const Command> commandTable() { return kCommands; }

const Command* commandFor(char key) {
  for (const Command& command : kCommands) {
    if (command.keys.find(key) != std::string_view::npos) return &command;
  }
  return nullptr;
}

}  // namespace veradozi
