#include "form/change_line.h"

#include <algorithm>

#include "form/line_editor.h"
#include "form/new_form.h"
#include "platform/secret_memory.h"

namespace veradozi {

void changeLine(ProgramState& state, Platform& platform) {
  // A cancelled dialogue changes nothing: no label, no draw, no cell.
  if (!askLineEntry(state, platform)) return;
  const int line = state.LineNo;
  assignBounded(state.form.label(line), state.Label, kLabelLength);

  // A fresh draw for every column, also for those the passcode then takes,
  // so the line gives no hint of how long the passcode is.
  fillFrom(state.CharSet, platform.random, state.form.grid[static_cast<std::size_t>(line)]);

  // The j-th passcode character goes to the column named by the j-th letter
  // of the code word (A is column 1). The dialogue refuses a passcode longer
  // than the code word; the bound only keeps the cells in range.
  const std::size_t count = std::min(state.Passcode.size(), state.CodeWord.size());
  for (std::size_t j = 0; j < count; ++j) {
    state.form.cell(line, state.CodeWord[j] - 'A' + 1) = state.Passcode[j];
  }
  // Once placed, the passcode is needed nowhere else.
  wipe(state.Passcode);
}

}  // namespace veradozi
