// The form screen's commands: each row of the table names the keys that
// select a command, the command, and what it does in one line. The command
// loop looks each key up here, and the manual page lists the same keys in
// the same order; a new command is one more row.
#pragma once

#include <span>
#include <string_view>

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

struct Command {
  std::string_view keys;                  // every key that selects it: "Ss"
  void (*run)(ProgramState&, Platform&);  // none for the key that ends the loop
  std::string_view description;           // as the manual page's entry begins
};

// Every command, in the manual page's order.
std::span<const Command> commandTable();

// The command a key selects, or none: a key of no command only draws the
// form screen again.
const Command* commandFor(char key);

}  // namespace veradozi
