// The glyph the terminal shows for each byte of the screen, in the character
// set of the user's own locale. A UTF-8 locale shows every glyph of the code
// page. Any other shows each glyph that its character set holds as that
// character and every other one as "?"; in the C locale that leaves plain
// ASCII. A glyph whose encoding holds a byte that a terminal takes for a
// control code (below 32, 127, or 128 to 159) counts as not held, so no byte
// of the screen ever reaches the terminal as a control code.
#pragma once

#include <array>

namespace veradozi {

class LocaleGlyphs {
 public:
  // For the character set of LC_CTYPE as the locale is set now.
  static LocaleGlyphs ofCurrentLocale();

  wchar_t glyph(unsigned char byte) const { return table_[byte]; }

 private:
  std::array<wchar_t, 256> table_{};
};

}  // namespace veradozi
