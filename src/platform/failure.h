// The one way to stop the program: a failure that cannot be gone on from (the
// terminal is gone, the system has no random numbers) stops it at once with
// the "Runtime error" report, and a request to end stops it with its own
// code. The stop is an exception that unwinds to the program's entry, which
// restores the terminal first and then reports, so no exit path leaves the
// terminal changed. What can be gone on from is a refusal (refusal.h).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace veradozi {

// Where a failure was detected: a number for the source file and the line.
struct Location {
  std::uint16_t unit = 0;
  std::uint16_t line = 0;

  static Location of(const std::source_location& where);
};

// Thrown to end the run. The entry point catches it, restores the terminal,
// writes `report` (if any) to standard output, and ends the process with
// `exitCode`, or by `signal` when that is not 0.
struct StopProgram {
  int exitCode = 0;
  std::string report;
  int signal = 0;
};

// Failure codes of the platform's operations.
namespace failure_code {
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kDiskFull = 101;
inline constexpr std::uint16_t kDeviceError = 150;  // plus the device error number
}  // namespace failure_code

// "Runtime error 002 at 1A2B:0040." followed by carriage return and line feed.
std::string formatReport(std::uint16_t code, Location where);

// Ends the program with the report for `code`.
[[noreturn]] void stopWithReport(std::uint16_t code, Location where);

struct Key;
// Ends the program for an end the terminal has seen, a key of kind kBreak,
// kSignal or kFailed: exit code 255 and "^C" after the break key; by the
// signal for a request to end; with the report for a terminal that failed
// or has gone (its error number, else the device error).
[[noreturn]] void stopForEnd(const Key& end, Location where);

}  // namespace veradozi
