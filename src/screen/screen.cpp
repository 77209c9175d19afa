/*
 * Text goes byte by byte through put, which stores it at the cursor and wraps through newLine,
 * which scrolls from the last row; changedRows_ gathers the touched rows until forgetChanges.
 */
#include "screen/screen.h"

#include <algorithm>

namespace veradozi {

Screen::Screen() { clear(); }

void Screen::clear() {
  cells_.fill(' ');
  changedRows_ = kAllRows;
  column_ = 1;
  row_ = 1;
}

void Screen::moveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void Screen::put(unsigned char byte) {
  cells_[offset(column_, row_)] = byte;  // the cursor is always on the screen
  changedRows_ |= 1u << (row_ - 1);
  if (column_ < kColumns) {
    ++column_;
  } else {
    // A byte put at (80, 25) scrolls at once: it ends up in row 24, with the cursor at (1, 25).
    newLine();
  }
}

void Screen::write(std::string_view text) {
  // A '\n' in the text fills a cell like any other byte and starts no new row.
  for (char c : text) put(static_cast<unsigned char>(c));
}

void Screen::newLine() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Screen::scrollUp() {
  // The ranges overlap; copying forward works because the destination begins before the source.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), static_cast<unsigned char>(' '));
  changedRows_ = kAllRows;
  ++scrolls_;
}

std::string Screen::rowText(int row) const {
  auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(index(1, row));
  return std::string(begin, begin + kColumns);
}

std::vector<std::string> Screen::rows() const {
  std::vector<std::string> result;
  result.reserve(kRows);
  for (int r = 1; r <= kRows; ++r) result.push_back(rowText(r));
  return result;
}

}  // namespace veradozi
