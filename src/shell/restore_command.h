// `veradozi --restore COPY OUT`: the form file rebuilt from its text copy or
// from its printout saved as text. It needs no terminal and touches nothing
// but the two files named.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace veradozi {

struct RestoreRequest {
  std::string copyName;  // the text copy or the printout
  std::string outName;   // the new form file
};

// Reads the copy and puts the form file it shows in place as a new file:
// whole or not at all, for its owner alone, never over a file or a link
// that is there already (the copy itself included). Gives the refusal when
// the form file is not in place, its words saying what could not be done
// and why: "bank.pin exists"; then nothing has been written.
std::optional<Refusal> restoreFormFile(const RestoreRequest& request, FileSystem& files);

}  // namespace veradozi
