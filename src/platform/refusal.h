// A refused operation: what the file system and the printer give when the
// system or the device says no. It holds the failure code of the program's
// table and the words that say why; what was refused is the caller's to say.
#pragma once

#include <cstdint>
#include <string>

namespace veradozi {

struct Refusal {
  std::uint16_t code = 0;  // 0 when the table has none: a terminal or a card the system cannot give
  std::string reason;      // "No such file or directory"

  // The words with the code, as the user reads them: "No such file or
  // directory (error 2)". The one place the code is added.
  std::string text() const { return reason + " (error " + std::to_string(code) + ")"; }

  bool operator==(const Refusal&) const = default;
};

}  // namespace veradozi
