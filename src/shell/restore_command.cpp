#include "shell/restore_command.h"

#include <cerrno>

#include "files/copy_reader.h"
#include "files/form_file.h"
#include "platform/message_text.h"
#include "platform/system_error.h"

namespace veradozi {

int restoreFormFile(const RestoreRequest& request, FileSystem& files, std::ostream& errors) {
  std::string contents;
  if (auto failure = files.readFile(request.copyName, contents)) {
    errors << "veradozi: cannot read " << messageText(request.copyName) << ": " << failure->text() << "\n";
    return 1;
  }
  const CopyReading reading = readCopy(contents);
  if (reading.fault) {
    errors << "veradozi: cannot read " << messageText(request.copyName) << ": line " << reading.fault->line << ": "
           << reading.fault->reason << "\n";
    return 1;
  }
  // A restore never replaces a form: an existing file of that name is left
  // as it is.
  if (auto failure = files.createFile(request.outName, formFileText(reading.copy->form))) {
    if (failure->code == failureCodeOf(EEXIST)) {
      errors << "veradozi: " << messageText(request.outName) << " exists\n";
    } else {
      errors << "veradozi: cannot write " << messageText(request.outName) << ": " << failure->text() << "\n";
    }
    return 1;
  }
  return 0;
}

}  // namespace veradozi
