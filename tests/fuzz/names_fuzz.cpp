// Any bytes as a typed file name, as a name on the disk, and as a typed
// character: the names of a save and of a load follow one rule and stay
// bounded; a name goes to the disk as well-formed UTF-8 without control
// characters and comes back as it was; a disk name that the screen can show
// goes back to the disk as it was, and its control codes are shown as
// question marks; and a typed character that the screen's code page holds
// comes back as the byte whose glyph it is. And any listing of form files:
// each name, typed as the listing shows it, opens that file, unless another
// listed name is shown alike, which the load then calls ambiguous.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/form_file.h"
#include "files/load_form.h"
#include "form/form.h"
#include "fuzz_check.h"
#include "platform/cp437.h"
#include "platform/file_names.h"
#include "support/test_platform.h"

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

// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF) with no
// control character in it but byte 0, which no typed name holds and which
// passes as it is.
bool isCleanUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0xFFu >> (length + 1)));
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | static_cast<char32_t>(next & 0x3Fu);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if ((c != 0 && c < 0x20) || (c >= 0x7F && c < 0xA0)) return false;
    i += length;
  }
  return true;
}

void checkDiskNames(std::string_view bytes) {
  const std::string onDisk = veradozi::diskName(bytes);
  FUZZ_CHECK(isCleanUtf8(onDisk));
  // What a key can type comes back as itself; bytes 0 to 31 cannot be typed.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; })) {
    FUZZ_CHECK(veradozi::shownName(onDisk) == bytes);
  }

  const std::string shown = veradozi::shownName(bytes);
  FUZZ_CHECK(shown.size() <= bytes.size());
  if (shown.find('?') == std::string::npos && bytes.find('?') == std::string_view::npos) {
    FUZZ_CHECK(veradozi::diskName(shown) == bytes);
  }
  // A control code of a disk name never reaches the screen as such: in a
  // name of ASCII alone, each one is a question mark and all else stays.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    FUZZ_CHECK(shown.size() == bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      FUZZ_CHECK(shown[i] == ((byte < 0x20 || byte == 0x7F) ? '?' : bytes[i]));
    }
  }
}

void checkGlyph(char32_t typed) {
  if (auto byte = veradozi::byteOf(typed)) {
    FUZZ_CHECK(typed >= 0x20 && typed != 0x7F);  // a control code types nothing
    FUZZ_CHECK(veradozi::glyphOf(*byte) == typed);
  }
}

// The input, cut at its line feeds, as the disk names of a listing: each a
// name of its directory (no slash) ending in ".pin", shown as the directory
// search gives them.
std::vector<std::string> listingOf(std::string_view bytes) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at <= bytes.size() && names.size() < 40;) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string disk(bytes.substr(at, std::min<std::size_t>(end - at, 200)));
    std::erase(disk, '/');
    const std::string name = veradozi::shownName(disk) + ".pin";
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    at = end + 1;
  }
  return names;
}

// One name of the listing, the input's first byte picks which, typed as the
// listing shows it.
void checkListing(std::string_view bytes) {
  const std::vector<std::string> listing = listingOf(bytes);
  const std::size_t n = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.front()) % listing.size();
  const std::string shown = veradozi::listedName(listing[n]);
  const auto alike = std::count_if(listing.begin(), listing.end(),
                                   [&](const std::string& other) { return veradozi::listedName(other) == shown; });
  veradozi::testing::TestPlatform t;
  t.files.listing = listing;
  for (std::size_t k = 0; k < listing.size(); ++k) {
    t.files.files[listing[k]] = std::string(26, 'c') + "id" + std::to_string(k) + "\r\n";
  }
  t.terminal.line(shown).type(" ");
  veradozi::loadForm(t.state, t.platform);
  if (alike == 1) {
    FUZZ_CHECK(t.state.form.label(0) == ("id" + std::to_string(n)).substr(0, 6));
  } else {
    FUZZ_CHECK(t.terminal.shown.back().rowText(18).find(": Ambiguous file name (error 2)") != std::string::npos);
    FUZZ_CHECK(t.files.read.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkNames(std::string_view(reinterpret_cast<const char*>(data), size));
  checkDiskNames(std::string_view(reinterpret_cast<const char*>(data), size));
  checkListing(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= sizeof(char32_t)) {
    char32_t typed = 0;
    std::memcpy(&typed, data, sizeof typed);
    checkGlyph(typed);
  }
  return 0;
}
