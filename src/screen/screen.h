// The 80x25 text screen as a value: cells, cursor, and the one routine that
// writes a character, wraps at the last column and scrolls from the last row.
// It knows nothing of terminals; the renderer paints it, tests read it. It
// keeps which rows were written since the renderer last took them, so the
// renderer looks at those rows alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veradozi {

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // One bit a row: bit 0 is row 1.
  static constexpr std::uint32_t kAllRows = (1u << kRows) - 1;

  Screen();
  // A copy is a screen of its own: every row of it counts as changed, so a
  // screen put back in place of another is shown whole.
  Screen(const Screen& other)
      : cells_(other.cells_), column_(other.column_), row_(other.row_), scrolls_(other.scrolls_) {}
  Screen& operator=(const Screen& other) {
    cells_ = other.cells_;
    column_ = other.column_;
    row_ = other.row_;
    scrolls_ = other.scrolls_;
    changedRows_ = kAllRows;
    return *this;
  }

  // Blanks every cell and puts the cursor at (1, 1).
  void clear();
  // Moves the cursor; a position off the screen leaves it where it is.
  void moveCursor(int column, int row);
  // Writes one byte at the cursor and advances: from column 80 to column 1
  // of the next row, and from the last row the screen scrolls up one row.
  void put(unsigned char byte);
  void write(std::string_view text);
  // Column 1 of the next row, scrolling from the last row.
  void newLine();

  int column() const { return column_; }
  int row() const { return row_; }
  // The cell at a position, the 80 cells of row 1 to 25, or that row as 80
  // bytes; a position off the screen throws std::out_of_range.
  unsigned char at(int column, int row) const { return cells_[index(column, row)]; }
  std::span<const unsigned char, kColumns> rowCells(int row) const {
    return std::span<const unsigned char, kColumns>(cells_.data() + index(1, row), kColumns);
  }
  // Every cell, row after row: row r is the 80 cells from (r - 1) * 80.
  std::span<const unsigned char, kColumns * kRows> cells() const { return cells_; }
  std::string rowText(int row) const;
  // The 25 rows, top first.
  std::vector<std::string> rows() const;
  // How many times the screen has scrolled since it was made.
  std::uint64_t scrollCount() const { return scrolls_; }

  // The rows written since the last forgetChanges() (or since the screen was
  // made or copied), whether or not a cell took a new value; a clear and a
  // scroll change every row.
  std::uint32_t changedRows() const { return changedRows_; }
  void forgetChanges() { changedRows_ = 0; }

  bool operator==(const Screen& other) const {
    return cells_ == other.cells_ && column_ == other.column_ && row_ == other.row_;
  }

 private:
  // The cell of a position on the screen; a position off it is a fault of
  // the caller and throws std::out_of_range.
  static constexpr std::size_t index(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows)
      throw std::out_of_range("no such place on the screen");
    return offset(column, row);
  }
  // The same for a position known to be on the screen.
  static constexpr std::size_t offset(int column, int row) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  void scrollUp();

  std::array<unsigned char, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint64_t scrolls_ = 0;
  std::uint32_t changedRows_ = kAllRows;
};

}  // namespace veradozi
