// The system's failures in the program's own terms: a failure code of the
// program's table and the system's own words for it.
#pragma once

#include <cstdint>
#include <string>

namespace veradozi {

struct SystemFailure {
  std::uint16_t code = 0;
  std::string reason;  // "No such file or directory (error 2)"
};

// The failure code for a system error number: 2 a missing file, 3 a missing
// directory on the way, 4 no free file handle, 5 access denied, 101 a full
// disk; any other number is passed on as it is.
std::uint16_t failureCodeOf(int errorNumber, bool directoryMissing = false);

// The code with the system's own words.
SystemFailure describeSystemError(int errorNumber, bool directoryMissing = false);

// A refusal of the program's own, in the same form: "Not an ordinary file
// (error 5)".
SystemFailure describeFailure(std::uint16_t code, std::string words);

}  // namespace veradozi
