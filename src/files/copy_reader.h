// Reading a form back from its text copy, or from its printout saved as
// text, so that either is a backup of the form file. Only what the program
// itself writes is read: every fixed text, space and line end must stand
// where the program puts it. The cells stand at fixed places, so a cell may
// hold any byte, a line end or the byte 26 included; a label runs from its
// column to the carriage return that ends its line, as a form file's label
// never holds a carriage return or the byte 26. So every form a form file
// can hold reads back exactly, and a copy that has been changed (spaces
// taken off the ends of its lines, line ends turned into line feeds alone)
// is refused at its first changed line, not guessed at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "form/form.h"

namespace veradozi {

enum class CopyKind { kTextCopy, kPrintout };

struct ReadCopy {
  Form form;
  std::string date;  // as the copy writes it: 3/7/124
  CopyKind kind = CopyKind::kTextCopy;
};

// Why a copy cannot be read: its line, counted from 1, and the reason.
struct CopyFault {
  int line = 0;
  std::string reason;

  bool operator==(const CopyFault&) const = default;
};

// Exactly one of the two is set.
struct CopyReading {
  std::optional<ReadCopy> copy;
  std::optional<CopyFault> fault;
};

// Reads the 14 lines of a text copy or the 20 of a printout; the first line
// tells which: the printout's is three spaces.
CopyReading readCopy(std::string_view bytes);

}  // namespace veradozi
