// The form screen: the ten lines with their labels between two column
// headers, and the command menu below; then one key for the command loop.
//
// Where things stand, (column, row): line i on row i + 4 with its number at
// column 3, cell j at column 6 + 2j and the label from column 62; the
// dialogue area is rows 17 to 22, columns 1 to 61, where the menu stands
// and every command dialogue writes its prompts.
#pragma once

#include "form/form.h"
#include "platform/platform.h"

namespace veradozi {

inline constexpr int kFirstFormRow = 4;     // row of line 0
inline constexpr int kLabelColumn = 62;
inline constexpr int kMarkerColumn = 73;
inline constexpr int kDialogueTop = 17;
inline constexpr int kDialogueBottom = 22;
inline constexpr int kDialogueWidth = 61;

// Draws the form and the menu, then waits for a key and stores it in choiceKey.
void showForm(ProgramState& state, Platform& platform);

}  // namespace veradozi
