// Any bytes as a typed file name, and as a typed character: the names of a
// save and of a load follow one rule and stay bounded, and a typed character
// that the screen's code page holds comes back as the byte whose glyph it is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "files/form_file.h"
#include "form/form.h"
#include "fuzz_check.h"
#include "platform/cp437.h"

namespace {

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

void checkNames(std::string_view typed) {
  const veradozi::SaveNames names = veradozi::saveNames(typed);
  const std::string loaded = veradozi::loadName(typed);
  // Load opens the very file that save writes.
  FUZZ_CHECK(loaded == names.PinName);
  FUZZ_CHECK(names.PinName.size() <= veradozi::kStringLength);
  FUZZ_CHECK(names.FileName.size() <= veradozi::kStringLength);
  const std::string_view kept = typed.substr(0, veradozi::kStringLength);
  if (typed.find('.') != std::string_view::npos) {
    FUZZ_CHECK(names.PinName == kept);
    FUZZ_CHECK(names.FileName == "x.txt");
    return;
  }
  // Without a full stop the two names share the typed stem and differ only
  // in their extensions, which a long name loses first.
  FUZZ_CHECK(names.PinName.compare(0, kept.size(), kept) == 0);
  FUZZ_CHECK(names.FileName.compare(0, kept.size(), kept) == 0);
  if (typed.size() + 4 <= veradozi::kStringLength) {
    FUZZ_CHECK(endsWith(names.PinName, ".pin") && endsWith(names.FileName, ".txt"));
    FUZZ_CHECK(names.PinName.size() == typed.size() + 4);
  }
}

void checkGlyph(char32_t typed) {
  if (auto byte = veradozi::byteOf(typed)) {
    FUZZ_CHECK(typed >= 0x20 && typed != 0x7F);  // a control code types nothing
    FUZZ_CHECK(veradozi::glyphOf(*byte) == typed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkNames(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= sizeof(char32_t)) {
    char32_t typed = 0;
    std::memcpy(&typed, data, sizeof typed);
    checkGlyph(typed);
  }
  return 0;
}
