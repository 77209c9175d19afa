// The system's failures in the program's own terms: a refusal with the
// failure code of the program's table and the system's own words for it.
#pragma once

#include <cstdint>

#include "platform/refusal.h"

namespace veradozi {

// The failure code for a system error number: 2 a missing file, 3 a missing
// directory on the way, 4 no free file handle, 5 access denied, 101 a full
// disk; any other number (27, a file past the size limit) is passed on as
// it is.
std::uint16_t failureCodeOf(int errorNumber, bool directoryMissing = false);

// The code with the system's own words: "No such file or directory".
Refusal describeSystemError(int errorNumber, bool directoryMissing = false);

}  // namespace veradozi
