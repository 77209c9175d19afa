/*
 * Turns a source location and a failure code into a report line and throws it as StopProgram; an
 * end seen by the terminal takes the same throw, so nothing here prints or exits.
 */
#include "platform/failure.h"

#include <cstdio>
#include <string_view>

#include "platform/key.h"

namespace veradozi {

namespace {
// A 16-bit FNV-1a hash of the source file's base name: stable across builds
// and machines, so a reported location always names the same file.
std::uint16_t unitNumber(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Folds the high half into the low one, so the upper bits of the hash count too.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}
}  // namespace

Location Location::of(const std::source_location& where) {
  // A line number past 65535 wraps: 65537 is reported as 0001.
  return Location{unitNumber(where.file_name()), static_cast<std::uint16_t>(where.line())};
}

std::string formatReport(std::uint16_t code, Location where) {
  char text[64];
  // At most 35 characters, with a five-digit code, so the buffer never cuts it.
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\r\n", static_cast<unsigned>(code),
                static_cast<unsigned>(where.unit), static_cast<unsigned>(where.line));
  return text;
}

void stopWithReport(std::uint16_t code, Location where) { throw StopProgram{code, formatReport(code, where), 0}; }

void stopForEnd(const Key& end, Location where) {
  if (end.kind == Key::Kind::kBreak) throw StopProgram{255, "^C\r\n", 0};
  // Signal 15 gives exit code 143 and no report.
  if (end.kind == Key::Kind::kSignal) throw StopProgram{128 + end.code, "", end.code};
  // Every other kind lands here; code 0 is reported as 150.
  stopWithReport(static_cast<std::uint16_t>(end.code != 0 ? end.code : failure_code::kDeviceError), where);
}

}  // namespace veradozi
