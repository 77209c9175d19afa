// Any bytes as a text copy or a printout: the reader gives a form or a
// refusal, never a crash, and a form only for bytes that are that form's
// own copy, to the byte, so that saving it again gives the same copy. The
// same bytes as a form file: both copies of the form they make read back
// as that form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/copy_reader.h"
#include "files/form_file.h"
#include "files/text_file.h"
#include "fuzz_check.h"

namespace {

using veradozi::CopyKind;

std::string copyOf(const veradozi::ReadCopy& copy) {
  return copy.kind == CopyKind::kTextCopy ? veradozi::textCopyText(copy.form, copy.date)
                                          : veradozi::printoutText(copy.form, copy.date);
}

void checkAsCopy(std::string_view bytes) {
  const veradozi::CopyReading reading = veradozi::readCopy(bytes);
  FUZZ_CHECK(reading.copy.has_value() != reading.fault.has_value());
  if (reading.fault) {
    FUZZ_CHECK(reading.fault->line >= 1 && reading.fault->line <= 21);
    FUZZ_CHECK(!reading.fault->reason.empty());
    return;
  }
  FUZZ_CHECK(copyOf(*reading.copy) == bytes);
  // What was read is a form that a form file holds exactly.
  const std::string file = veradozi::formFileText(reading.copy->form);
  FUZZ_CHECK(veradozi::readFormFile(file) == reading.copy->form);
}

void checkAsFormFile(std::string_view bytes) {
  const veradozi::Form form = veradozi::readFormFile(bytes);
  for (const CopyKind kind : {CopyKind::kTextCopy, CopyKind::kPrintout}) {
    const veradozi::ReadCopy written{form, "12/31/126", kind};
    const veradozi::CopyReading reading = veradozi::readCopy(copyOf(written));
    FUZZ_CHECK(reading.copy.has_value());
    FUZZ_CHECK(reading.copy->form == form);
    FUZZ_CHECK(reading.copy->kind == kind);
    FUZZ_CHECK(veradozi::formFileText(reading.copy->form) == veradozi::formFileText(form));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkAsCopy(bytes);
  checkAsFormFile(bytes);
  return 0;
}
