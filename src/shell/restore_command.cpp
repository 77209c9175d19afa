/*
 * Reads the copy, parses it and only then creates the form file, stopping at the first step that
 * fails, so a copy with a fault creates nothing.
 */
#include "shell/restore_command.h"

#include <cerrno>

#include "files/copy_reader.h"
#include "files/form_file.h"
#include "platform/message_text.h"
#include "platform/system_error.h"

namespace veradozi {

std::optional<Refusal> restoreFormFile(const RestoreRequest& request, FileSystem& files) {
  std::string contents;
  if (auto failure = files.readFile(request.copyName, contents)) {
    return Refusal{failure->code, "cannot read " + messageText(request.copyName) + ": " + failure->text()};
  }
  const CopyReading reading = readCopy(contents);
  // This return must stay ahead of the create below, which dereferences reading.copy with no check
  // of its own.
  if (reading.fault) {
    // The code is 0 because the fault comes from parsing the text, not from a file operation with
    // an error code to pass on.
    return Refusal{0, "cannot read " + messageText(request.copyName) + ": line " + std::to_string(reading.fault->line) +
                          ": " + reading.fault->reason};
  }
  // A restore never replaces a form: an existing file of that name is left
  // as it is.
  if (auto failure = files.createFile(request.outName, formFileText(reading.copy->form))) {
    // EEXIST goes through failureCodeOf so that both sides of the comparison are refusal codes.
    if (failure->code == failureCodeOf(EEXIST)) return Refusal{failure->code, messageText(request.outName) + " exists"};
    return Refusal{failure->code, "cannot write " + messageText(request.outName) + ": " + failure->text()};
  }
  return std::nullopt;
}

}  // namespace veradozi
