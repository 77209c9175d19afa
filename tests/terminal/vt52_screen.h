// What a VT52 shows after it is sent given bytes: the few controls of that
// terminal type, read the way the terminal reads them. The renderer's tests
// drive the real terminal library with TERM=vt52 into a pty and read its
// output back through this, so they see the screen and the cursor the user
// would see, whatever moves the library chose to get there.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace veradozi::testing {

class Vt52Screen {
 public:
  Vt52Screen(int columns, int rows)
      : columns_(columns), rows_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' ')) {}

  // Reads the bytes in; a control this terminal does not know is kept in
  // `unknown` for the test to report.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c != '\x1b') {
        plain(c);
      } else if (i + 1 < bytes.size()) {
        i += escape(bytes.substr(i + 1));
      }
    }
  }

  // Row 1 to the terminal's last row, as text.
  const std::string& row(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
  int cursorColumn() const { return column_ + 1; }
  int cursorRow() const { return row_ + 1; }
  std::string unknown;

 private:
  int lastRow() const { return static_cast<int>(rows_.size()) - 1; }
  void plain(char c) {
    if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      lineFeed();
    } else if (c == '\b') {
      if (column_ > 0) --column_;
    } else if (c == '\t') {
      column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
    } else if (c == '\a') {
    } else if (static_cast<unsigned char>(c) >= 32 && c != 127) {
      rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
      if (column_ < columns_ - 1) ++column_;  // no automatic margin: the last column takes every further byte
    } else {
      unknown += "control " + std::to_string(static_cast<unsigned char>(c)) + "; ";
    }
  }
  void lineFeed() {
    if (row_ < lastRow()) {
      ++row_;
    } else {
      rows_.erase(rows_.begin());
      rows_.push_back(std::string(static_cast<std::size_t>(columns_), ' '));
    }
  }
  // The escape sequence after ESC; gives how many bytes after ESC it took.
  std::size_t escape(std::string_view rest) {
    switch (rest[0]) {
      case 'A':
        row_ = std::max(0, row_ - 1);
        return 1;
      case 'B':
        row_ = std::min(lastRow(), row_ + 1);
        return 1;
      case 'C':
        column_ = std::min(columns_ - 1, column_ + 1);
        return 1;
      case 'D':
        column_ = std::max(0, column_ - 1);
        return 1;
      case 'H':
        row_ = column_ = 0;
        return 1;
      case 'I':
        if (row_ > 0) --row_;
        return 1;
      case 'J':
        clearLine(row_, column_);
        for (int r = row_ + 1; r <= lastRow(); ++r) clearLine(r, 0);
        return 1;
      case 'K':
        clearLine(row_, column_);
        return 1;
      case 'Y':
        if (rest.size() < 3) return rest.size();
        row_ = std::min(lastRow(), static_cast<unsigned char>(rest[1]) - 32);
        column_ = std::min(columns_ - 1, static_cast<unsigned char>(rest[2]) - 32);
        return 3;
      case '=':
      case '>':
      case 'F':
      case 'G':
        return 1;  // keypad and graphics modes: nothing shown
      default:
        unknown += std::string("ESC ") + rest[0] + "; ";
        return 1;
    }
  }
  void clearLine(int row, int from) {
    std::string& text = rows_[static_cast<std::size_t>(row)];
    text.replace(static_cast<std::size_t>(from), text.size() - static_cast<std::size_t>(from),
                 text.size() - static_cast<std::size_t>(from), ' ');
  }

  int columns_;
  std::vector<std::string> rows_;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace veradozi::testing
