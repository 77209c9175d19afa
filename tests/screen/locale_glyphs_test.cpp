// What the terminal is sent for each byte of the screen, in locales of
// several character sets.
#include "screen/locale_glyphs.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cwchar>
#include <string>

#include "made_locale.h"
#include "platform/cp437.h"

namespace veradozi {
namespace {

using LocaleGlyphsTest = MadeLocaleTest;

TEST_F(LocaleGlyphsTest, AUnicodeLocaleShowsEveryGlyphOfTheCodePage) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  LocaleGlyphs glyphs = LocaleGlyphs::ofCurrentLocale();
  for (unsigned byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(static_cast<char32_t>(glyphs.glyph(static_cast<unsigned char>(byte))),
              glyphOf(static_cast<unsigned char>(byte)))
        << "byte " << byte;
  }
}

TEST_F(LocaleGlyphsTest, TheCLocaleShowsPlainAsciiOnly) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  LocaleGlyphs glyphs = LocaleGlyphs::ofCurrentLocale();
  EXPECT_EQ(glyphs.glyph(0), L' ');
  for (unsigned byte = 1; byte < 256; ++byte) {
    const wchar_t shown = glyphs.glyph(static_cast<unsigned char>(byte));
    const wchar_t expected = byte >= 32 && byte < 127 ? static_cast<wchar_t>(byte) : L'?';
    EXPECT_EQ(shown, expected) << "byte " << byte;
  }
}

// In an 8-bit character set a glyph it holds goes out as that character, one
// it lacks as "?", and one it holds only in 128 to 159 as "?" too: a
// terminal may take those bytes for C1 control codes.
TEST_F(LocaleGlyphsTest, AnEightBitLocaleShowsWhatItsSetHoldsOutsideTheControlCodes) {
  struct Case {
    const char* charmap;
    unsigned char byte;
    wchar_t shown;
  };
  // clang-format off
  const Case cases[] = {
      {"ISO-8859-1", 'A', L'A'},
      {"ISO-8859-1", 0x82, L'\u00E9'},  // e acute: in Latin-1 at 0xE9
      {"ISO-8859-1", 0xF8, L'\u00B0'},  // degree sign
      {"ISO-8859-1", 0xC4, L'?'},       // box drawing: not in Latin-1
      {"ISO-8859-1", 0x01, L'?'},       // smiling face: not in Latin-1
      {"KOI8-R", 0xC4, L'?'},           // box drawing: in KOI8-R, but at 0x80
      {"KOI8-R", 0xE0, L'?'},           // alpha: not in KOI8-R
      {"KOI8-R", 0x9C, L'?'},           // pound sign: not in KOI8-R
      {"KOI8-R", 'z', L'z'},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charmap) + ", byte " + std::to_string(c.byte));
    const std::string locale = make(c.charmap);
    if (locale.empty()) GTEST_SKIP() << "localedef could not make a locale for " << c.charmap;
    ASSERT_NE(std::setlocale(LC_CTYPE, locale.c_str()), nullptr);
    LocaleGlyphs glyphs = LocaleGlyphs::ofCurrentLocale();
    EXPECT_EQ(glyphs.glyph(c.byte), c.shown);
  }
}

// Whatever the character set, no byte of the screen goes out as a control code.
TEST_F(LocaleGlyphsTest, NoByteReachesTheTerminalAsAControlCodeInAnyLocale) {
  for (const char* charmap : {"C", "C.UTF-8", "ISO-8859-1", "KOI8-R", "ISO-8859-7"}) {
    std::string locale = charmap;
    if (!locale.starts_with("C")) {
      locale = make(charmap);
      if (locale.empty()) GTEST_SKIP() << "localedef could not make a locale for " << charmap;
    }
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_CTYPE, locale.c_str()), nullptr);
    const bool unicode = locale == "C.UTF-8";
    LocaleGlyphs glyphs = LocaleGlyphs::ofCurrentLocale();
    for (unsigned byte = 0; byte < 256; ++byte) {
      const wchar_t shown = glyphs.glyph(static_cast<unsigned char>(byte));
      EXPECT_FALSE(shown < 0x20 || (shown >= 0x7F && shown < 0xA0)) << "byte " << byte;
      if (unicode) continue;
      char encoded[MB_LEN_MAX];
      std::mbstate_t state{};
      const std::size_t length = std::wcrtomb(encoded, shown, &state);
      ASSERT_NE(length, static_cast<std::size_t>(-1)) << "byte " << byte << " cannot be written";
      for (std::size_t i = 0; i < length; ++i) {
        const auto out = static_cast<unsigned char>(encoded[i]);
        EXPECT_FALSE(out < 0x20 || (out >= 0x7F && out < 0xA0)) << "byte " << byte << " goes out as " << int{out};
      }
    }
  }
}

}  // namespace
}  // namespace veradozi
