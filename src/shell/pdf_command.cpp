#include "shell/pdf_command.h"

#include "files/form_file.h"
#include "platform/message_text.h"

namespace veradozi {

namespace {

// Whether OUT is the form file just read, by whatever name or link; then it
// is said so.
bool outputIsTheForm(const PdfRequest& request, const FileIdentity& form, FileSystem& files, std::ostream& errors) {
  SaveBatch batch;
  batch.placed.push_back(form);
  if (!files.replacesPlaced(batch, request.outName)) return false;
  errors << "veradozi: cannot write " << messageText(request.outName) << ": it is the form file being read\n";
  return true;
}

// Puts the card in place as a save of one file, told as it is when only the
// flush of its directory fails.
int putCard(const PdfRequest& request, const std::string& pdf, FileSystem& files, std::ostream& errors) {
  SaveBatch batch;
  if (auto failure = files.placeFile(batch, request.outName, pdf)) {
    errors << "veradozi: cannot write " << messageText(request.outName) << ": " << failure->text() << "\n";
    return 1;
  }
  if (auto unflushed = files.finishSave(batch)) {
    errors << "veradozi: wrote " << messageText(request.outName)
           << ", but the directory could not be flushed: " << unflushed->failure.text() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int writeFormCard(const PdfRequest& request, FileSystem& files, Clock& clock, std::ostream& errors) {
  std::string contents;
  FileIdentity form;
  if (auto failure = files.readFile(request.formName, contents, form)) {
    errors << "veradozi: cannot read " << messageText(request.formName) << ": " << failure->text() << "\n";
    return 1;
  }
  // Before any drawing: the form file is never replaced by its own card.
  if (outputIsTheForm(request, form, files, errors)) return 1;
  std::string pdf;
  const CardContrast contrast = request.plain ? CardContrast::plain : CardContrast::shaded;
  if (auto failure = formCardPdf(readFormFile(contents), dateText(clock.currentDate()), request.size, pdf, contrast)) {
    errors << "veradozi: " << *failure << "\n";
    return 1;
  }
  return putCard(request, pdf, files, errors);
}

}  // namespace veradozi
