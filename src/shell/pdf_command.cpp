#include "shell/pdf_command.h"

#include "files/form_file.h"

namespace veradozi {

int writeFormCard(const PdfRequest& request, FileSystem& files, Clock& clock, std::ostream& errors) {
  std::string contents;
  if (auto failure = files.readFile(request.formName, contents)) {
    errors << "veradozi: cannot read " << request.formName << ": " << failure->text() << "\n";
    return 1;
  }
  const Form form = readFormFile(contents);

  std::string pdf;
  const CardContrast contrast = request.plain ? CardContrast::plain : CardContrast::shaded;
  if (auto failure = formCardPdf(form, dateText(clock.currentDate()), request.size, pdf, contrast)) {
    errors << "veradozi: " << *failure << "\n";
    return 1;
  }
  if (auto failure = files.replaceFile(request.outName, pdf)) {
    errors << "veradozi: cannot write " << request.outName << ": " << failure->text() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace veradozi
