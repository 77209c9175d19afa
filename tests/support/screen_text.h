// Golden screens: 25 rows of text, compared row by row so a failure names
// the row that differs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/screen_printer.h"

namespace veradozi::testing {

// Builds a screen from rows given as (column, row, text) writes on a blank
// screen, the way a golden picture is easiest to read.
struct Place {
  int column;
  int row;
  std::string text;
};

inline std::vector<std::string> screenWith(const std::vector<Place>& places) {
  std::vector<std::string> rows(Screen::kRows, std::string(Screen::kColumns, ' '));
  for (const Place& p : places) {
    rows[static_cast<std::size_t>(p.row - 1)].replace(static_cast<std::size_t>(p.column - 1), p.text.size(), p.text);
  }
  return rows;
}

inline void expectScreen(const Screen& actual, const std::vector<std::string>& expected) {
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(Screen::kRows));
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(actual.rowText(row), expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }
}

}  // namespace veradozi::testing
