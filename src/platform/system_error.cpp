/*
 * Folds system error numbers into the program's codes and pairs each with the system's text.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace veradozi {

std::uint16_t failureCodeOf(int errorNumber, bool directoryMissing) {
  switch (errorNumber) {
    case ENOENT:
      // ENOENT alone does not tell a missing file from a missing directory, so the caller decides.
      return directoryMissing ? failure_code::kPathNotFound : failure_code::kFileNotFound;
    case ENOTDIR:
      return failure_code::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return failure_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return failure_code::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return failure_code::kDiskFull;
    default:
      return static_cast<std::uint16_t>(errorNumber);
  }
}

Refusal describeSystemError(int errorNumber, bool directoryMissing) {
  // The words come from the number, not the code: EACCES and EROFS share a code yet read
  // differently.
  return Refusal{failureCodeOf(errorNumber, directoryMissing), std::strerror(errorNumber)};
}

}  // namespace veradozi
