// What the file tests share: a form that is easy to check by eye, its form
// file byte for byte, and (from support) a private directory on the disk.
#pragma once

#include <string>

#include "form/form.h"
#include "support/form_printer.h"
#include "support/temp_directory.h"

namespace veradozi::testing {

// Line i holds the digits (i + j) mod 10 in column j, and the first ten
// decoy labels.
inline Form knownForm() {
  static const char* const labels[kFormLines] = {"pin   ", "bank  ", "faxcod", "house ", "boxkey",
                                                 "button", "plug  ", "pinbox", "driver", "key   "};
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column)
      form.cell(line, column) = static_cast<char>('0' + (line + column) % 10);
    form.label(line) = labels[line];
  }
  return form;
}

inline const std::string kKnownFormFile =
    "12345678901234567890123456pin   \r\n"
    "23456789012345678901234567bank  \r\n"
    "34567890123456789012345678faxcod\r\n"
    "45678901234567890123456789house \r\n"
    "56789012345678901234567890boxkey\r\n"
    "67890123456789012345678901button\r\n"
    "78901234567890123456789012plug  \r\n"
    "89012345678901234567890123pinbox\r\n"
    "90123456789012345678901234driver\r\n"
    "01234567890123456789012345key   \r\n";

}  // namespace veradozi::testing
