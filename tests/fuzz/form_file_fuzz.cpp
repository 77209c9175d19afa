// Any bytes as a form file: the reading rules make a form of them, saving
// that form gives a file of the form file's shape, and loading the saved
// file gives the same form again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/form_file.h"
#include "files/text_file.h"
#include "fuzz_check.h"

namespace {

using veradozi::Form;
using veradozi::kFormColumns;
using veradozi::kFormLines;
using veradozi::kLabelLength;

// Ten records of 26 cells of any byte, a label of at most six bytes that
// holds no carriage return and no end-of-file byte, and a line end; nothing
// before, between or after.
void checkShape(std::string_view file, const Form& form) {
  std::size_t at = 0;
  for (int line = 0; line < kFormLines; ++line) {
    FUZZ_CHECK(file.size() - at >= static_cast<std::size_t>(kFormColumns) + 2);
    for (int column = 1; column <= kFormColumns; ++column) FUZZ_CHECK(file[at++] == form.cell(line, column));
    const std::string& label = form.label(line);
    FUZZ_CHECK(label.size() <= kLabelLength);
    FUZZ_CHECK(label.find(veradozi::kCarriageReturn) == std::string::npos);
    FUZZ_CHECK(label.find(veradozi::kEndOfFile) == std::string::npos);
    FUZZ_CHECK(file.substr(at, label.size()) == label);
    at += label.size();
    FUZZ_CHECK(file.substr(at, 2) == "\r\n");
    at += 2;
  }
  FUZZ_CHECK(at == file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Form loaded = veradozi::readFormFile(bytes);
  const std::string saved = veradozi::formFileText(loaded);
  checkShape(saved, loaded);
  FUZZ_CHECK(veradozi::readFormFile(saved) == loaded);
  FUZZ_CHECK(veradozi::formFileText(veradozi::readFormFile(saved)) == saved);
  return 0;
}
