// A failing comparison of two forms shows both line by line, with the lines
// that differ marked.
#include "support/form_printer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace veradozi {
namespace {

Form formOf(char filler) {
  Form form;
  for (auto& line : form.grid) line.fill(filler);
  for (auto& label : form.labels) label = "label ";
  return form;
}

TEST(FormPrinter, FailingComparisonMarksTheLinesThatDiffer) {
  Form expected = formOf('7');
  Form actual = formOf('7');
  actual.cell(4, 26) = '0';
  actual.label(9) = "bank  ";

  const std::string sevens(26, '7');
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), ">  4 |" + sevens.substr(1) + "0| label |");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), ">  4 |" + sevens + "| label |");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), ">  9 |" + sevens + "| bank  |");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(actual, expected), "\n   3 |" + sevens + "| label |");
}

}  // namespace
}  // namespace veradozi
