// Where the form stands on the screen, (column, row): the column header on
// row 2 and again on row 15; line i on row i + 4 with its number at column 3,
// cell j at column 6 + 2j and the label from column 62; the editing marker at
// column 73. The dialogue area is rows 17 to 22, columns 1 to 61, where the
// menu stands and every command dialogue writes its prompts; those rows are
// named by their offset from its top.
#pragma once

#include "form/form.h"

namespace veradozi {

inline constexpr int kHeaderRow = 2;        // the column header above the form
inline constexpr int kLowerHeaderRow = 15;  // and the same header below it
inline constexpr int kNumberColumn = 3;     // a line's number; each header starts here too
inline constexpr int kFirstFormRow = 4;     // row of line 0
inline constexpr int kFirstCellColumn = 8;  // column of cell A
inline constexpr int kCellStep = 2;         // each cell is followed by a space
inline constexpr int kLabelColumn = 62;
inline constexpr int kMarkerColumn = 73;

inline constexpr int kDialogueTop = 17;
inline constexpr int kDialogueBottom = 22;
inline constexpr int kDialogueWidth = 61;

// The row of form line `line` (0 to 9).
constexpr int formRow(int line) { return kFirstFormRow + line; }
// The screen column of form column `column` (1 to 26, A to Z).
constexpr int cellColumn(int column) { return kFirstCellColumn + kCellStep * (column - 1); }
// The row of the form's last line: the load dialogue starts there.
inline constexpr int kLastFormRow = formRow(kFormLines - 1);

// Rows of the dialogue area by their offset from its top row.
constexpr int dialogueRow(int offset) { return kDialogueTop + offset; }
inline constexpr int kPromptOffset = 1;                             // the first prompt or message of a dialogue
inline constexpr int kPasscodeOffset = 3;                           // the passcode prompt, two below the set's name
inline constexpr int kLastOffset = kDialogueBottom - kDialogueTop;  // the bottom row

}  // namespace veradozi
