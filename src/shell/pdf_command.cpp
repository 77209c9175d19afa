#include "shell/pdf_command.h"

#include <cerrno>

#include "files/form_file.h"
#include "platform/message_text.h"
#include "platform/system_error.h"

namespace veradozi {

namespace {

// The refusal of one step, its words led by what could not be done.
Refusal refusalOf(const std::string& what, const Refusal& refusal) {
  return Refusal{refusal.code, what + refusal.text()};
}

// Whether OUT is the form file just read, by whatever name or link.
bool outputIsTheForm(const PdfRequest& request, const FileIdentity& form, FileSystem& files) {
  SaveBatch batch;
  batch.placed.push_back(form);
  return files.replacesPlaced(batch, request.outName);
}

// Puts the card in place as a save of one file, told as it is when only the
// flush of its directory fails.
std::optional<Refusal> putCard(const PdfRequest& request, const std::string& pdf, FileSystem& files) {
  SaveBatch batch;
  if (auto failure = files.placeFile(batch, request.outName, pdf)) {
    // A card replaces a file, never a directory: that OUT is refused as the
    // restore refuses any OUT that is there.
    if (failure->code == failureCodeOf(EISDIR)) return Refusal{failure->code, messageText(request.outName) + " exists"};
    return refusalOf("cannot write " + messageText(request.outName) + ": ", *failure);
  }
  if (auto unflushed = files.finishSave(batch)) {
    return refusalOf("wrote " + messageText(request.outName) + ", but the directory could not be flushed: ",
                     unflushed->failure);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> writeFormCard(const PdfRequest& request, FileSystem& files, Clock& clock) {
  std::string contents;
  FileIdentity form;
  if (auto failure = files.readFile(request.formName, contents, form)) {
    return refusalOf("cannot read " + messageText(request.formName) + ": ", *failure);
  }
  // Before any drawing: the form file is never replaced by its own card.
  if (outputIsTheForm(request, form, files)) {
    return Refusal{0, "cannot write " + messageText(request.outName) + ": it is the form file being read"};
  }
  std::string pdf;
  const CardContrast contrast = request.plain ? CardContrast::plain : CardContrast::shaded;
  if (auto failure = formCardPdf(readFormFile(contents), dateText(clock.currentDate()), request.size, pdf, contrast)) {
    return failure;
  }
  return putCard(request, pdf, files);
}

}  // namespace veradozi
