// The command-line mode that writes the wallet card of a saved form as a
// PDF. It needs no terminal and touches nothing but the two files named.
#pragma once

#include <optional>
#include <string>

#include "files/form_card.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace veradozi {

struct PdfRequest {
  std::string formName;  // the form file, read as the load command reads it
  std::string outName;   // the PDF, replaced whole
  CardSize size = CardSize::card;
  bool plain = false;  // no grey shading, heavier rules
};

// Draws the card of the form file, dated today, and puts the PDF in place
// by the same whole-file replacement as a save. An OUT that is the form file
// itself, by another name or through a link, is refused and the form file
// left as it is. Gives the refusal when the PDF is not in place and on the
// disk, its words saying what could not be done and why: "cannot read
// bank.pin: No such file or directory (error 2)"; then the PDF's file is as
// it was, unless only its directory's flush failed.
std::optional<Refusal> writeFormCard(const PdfRequest& request, FileSystem& files, Clock& clock);

}  // namespace veradozi
