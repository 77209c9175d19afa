// How a failing comparison shows a form: its ten lines as text, the 26
// cells and then the label, each between bars; where the other form of the
// comparison differs, the line is marked with ">" (see screen_printer.h).
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "form/form.h"
#include "support/screen_printer.h"

namespace veradozi::testing {

inline std::vector<std::string> formRows(const Form& form) {
  std::vector<std::string> rows;
  for (int line = 0; line < kFormLines; ++line) {
    const auto& cells = form.grid[static_cast<std::size_t>(line)];
    rows.push_back(std::string(cells.begin(), cells.end()) + "| " + form.label(line));
  }
  return rows;
}

inline void printForm(const Form& form, const Form* other, std::ostream& out) {
  const std::vector<std::string> otherRows = other != nullptr ? formRows(*other) : std::vector<std::string>{};
  printRows(out, "form, cells A to Z and the label:", false, formRows(form), other != nullptr ? &otherRows : nullptr,
            0);
}

}  // namespace veradozi::testing

namespace veradozi {

inline void PrintTo(const Form& form, std::ostream* out) { testing::printForm(form, nullptr, *out); }

inline std::string FormatForComparisonFailureMessage(const Form& form, const Form& other) {
  std::ostringstream out;
  testing::printForm(form, &other, out);
  return out.str();
}

}  // namespace veradozi
