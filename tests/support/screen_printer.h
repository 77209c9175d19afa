// How a failing comparison shows a screen: its 25 rows as text, each byte as
// its glyph between bars, so trailing blanks show; where the other screen of
// the comparison differs, the row (or the cursor) is marked with ">".
// GoogleTest finds PrintTo for one value, and FormatForComparisonFailureMessage
// for a value and the other side of an EXPECT_EQ, by the type's namespace.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "screen/screen.h"

namespace veradozi::testing {

// The rows of text under a heading, numbered from `first`; a row that
// differs from the same row of `other` (when there is one) is marked.
inline void printRows(std::ostream& out, const std::string& heading, bool headingDiffers,
                      const std::vector<std::string>& rows, const std::vector<std::string>* other, int first) {
  out << "\n" << (headingDiffers ? "> " : "  ") << heading;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool differs = other != nullptr && (i >= other->size() || (*other)[i] != rows[i]);
    out << "\n" << (differs ? "> " : "  ");
    const std::string number = std::to_string(first + static_cast<int>(i));
    out << std::string(number.size() < 2 ? 2 - number.size() : 0, ' ') << number << " |";
    std::string text;
    for (char byte : rows[i]) appendUtf8(text, glyphOf(static_cast<unsigned char>(byte)));
    out << text << "|";
  }
}

inline std::string cursorText(const Screen& screen) {
  return "cursor at column " + std::to_string(screen.column()) + ", row " + std::to_string(screen.row());
}

inline void printScreen(const Screen& screen, const Screen* other, std::ostream& out) {
  const std::vector<std::string> otherRows = other != nullptr ? other->rows() : std::vector<std::string>{};
  const bool cursorDiffers = other != nullptr && cursorText(*other) != cursorText(screen);
  printRows(out, cursorText(screen), cursorDiffers, screen.rows(), other != nullptr ? &otherRows : nullptr, 1);
}

}  // namespace veradozi::testing

namespace veradozi {

inline void PrintTo(const Screen& screen, std::ostream* out) { testing::printScreen(screen, nullptr, *out); }

inline std::string FormatForComparisonFailureMessage(const Screen& screen, const Screen& other) {
  std::ostringstream out;
  testing::printScreen(screen, &other, out);
  return out.str();
}

}  // namespace veradozi
