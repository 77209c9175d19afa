// The 80x25 text screen as a value: cells, cursor, and the one routine that
// writes a character, wraps at the last column and scrolls from the last row.
// It knows nothing of terminals; the renderer paints it, tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veradozi {

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Screen();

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
  unsigned char at(int column, int row) const;
  // Row 1 to 25 as 80 bytes.
  std::string rowText(int row) const;
  // The 25 rows, top first.
  std::vector<std::string> rows() const;
  // How many times the screen has scrolled since it was made.
  std::uint64_t scrollCount() const { return scrolls_; }

  bool operator==(const Screen& other) const {
    return cells_ == other.cells_ && column_ == other.column_ && row_ == other.row_;
  }

 private:
  void scrollUp();

  std::array<unsigned char, kColumns * kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  std::uint64_t scrolls_ = 0;
};

}  // namespace veradozi
