// Small pieces that every dialogue under the form uses: texts padded to the
// width they must cover, and the blanking of the dialogue area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "form/screen_layout.h"
#include "screen/console.h"

namespace veradozi {

// `text` filled with spaces on the right to `width` characters.
inline std::string padded(std::string_view text, std::size_t width = kDialogueWidth) {
  std::string line(text);
  if (line.size() < width) line.resize(width, ' ');
  return line;
}

// Blanks columns 1 to 61 of `rows` rows from the top of the dialogue area,
// leaving the cursor at column 1 of the row below them.
inline void blankDialogueRows(Console& console, int rows = kDialogueBottom - kDialogueTop + 1) {
  console.moveCursor(1, kDialogueTop);
  for (int i = 0; i < rows; ++i) console.writeLine(padded(""));
}

}  // namespace veradozi
