// Where the form stands on the screen, (column, row): line i on row i + 4
// with its number at column 3, cell j at column 6 + 2j and the label from
// column 62; the editing marker at column 73; the dialogue area is rows 17
// to 22, columns 1 to 61, where the menu stands and every command dialogue
// writes its prompts.
#pragma once

namespace veradozi {

inline constexpr int kFirstFormRow = 4;  // row of line 0
inline constexpr int kLabelColumn = 62;
inline constexpr int kMarkerColumn = 73;
inline constexpr int kDialogueTop = 17;
inline constexpr int kDialogueBottom = 22;
inline constexpr int kDialogueWidth = 61;

}  // namespace veradozi
