#include "shell/pdf_command.h"

#include "files/form_file.h"
#include "platform/message_text.h"

namespace veradozi {

namespace {

// The refusal of one step, its words led by what could not be done.
Refusal refusalOf(const std::string& what, const Refusal& refusal) {
  return Refusal{refusal.code, what + refusal.text()};
}

}  // namespace

std::optional<Refusal> writeFormCard(const PdfRequest& request, FileSystem& files, Clock& clock) {
  std::string contents;
  if (auto failure = files.readFile(request.formName, contents)) {
    return refusalOf("cannot read " + messageText(request.formName) + ": ", *failure);
  }
  const Form form = readFormFile(contents);

  std::string pdf;
  const CardContrast contrast = request.plain ? CardContrast::plain : CardContrast::shaded;
  if (auto failure = formCardPdf(form, dateText(clock.currentDate()), request.size, pdf, contrast)) return failure;
  if (auto failure = files.replaceFile(request.outName, pdf)) {
    return refusalOf("cannot write " + messageText(request.outName) + ": ", *failure);
  }
  return std::nullopt;
}

}  // namespace veradozi
