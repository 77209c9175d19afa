#include "screen/locale_glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace veradozi {

namespace {

// Whether a terminal in any character set shows this byte rather than acts on it.
bool shownByte(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0; }

// Whether the locale's character set writes `glyph` with shown bytes only.
bool heldAsShown(wchar_t glyph) {
  char encoded[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t length = std::wcrtomb(encoded, glyph, &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (!shownByte(static_cast<unsigned char>(encoded[i]))) return false;
  }
  // A character set with shift states would need bytes to return to its
  // first state; they are control codes too.
  return std::wcrtomb(encoded, L'\0', &state) == 1;
}

}  // namespace

LocaleGlyphs LocaleGlyphs::ofCurrentLocale() {
  const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  LocaleGlyphs glyphs;
  for (unsigned byte = 0; byte < glyphs.table_.size(); ++byte) {
    const auto glyph = static_cast<wchar_t>(glyphOf(static_cast<unsigned char>(byte)));
    glyphs.table_[byte] = unicode || heldAsShown(glyph) ? glyph : L'?';
  }
  return glyphs;
}

}  // namespace veradozi
