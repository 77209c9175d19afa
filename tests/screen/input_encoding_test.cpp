// How typed bytes make characters in the character sets the program runs in:
// UTF-8 to the letter, one byte a character, the C locale's plain ASCII, and
// a set of several bytes a character other than UTF-8.
#include "screen/input_encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "made_locale.h"

namespace veradozi {
namespace {

using Is = CharacterBytes::Is;
using Kind = Key::Kind;

struct Case {
  std::vector<unsigned char> bytes;
  Is is;
  Key key;  // compared for a whole character
};

const Key kNothing = Key::of(Kind::kOther);

std::string hex(const std::vector<unsigned char>& bytes) {
  std::string text;
  for (unsigned char b : bytes) text += " " + std::to_string(b);
  return text;
}

void expectRead(const InputEncoding& encoding, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const CharacterBytes read = encoding.read(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(read.is, c.is) << "bytes" << hex(c.bytes);
    if (c.is == Is::kCharacter) {
      EXPECT_EQ(read.key, c.key) << "bytes" << hex(c.bytes) << ": kind " << static_cast<int>(read.key.kind) << " byte "
                                 << int{read.key.byte};
    }
  }
}

TEST(InputEncoding, Utf8AsItIsWritten) {
  expectRead(InputEncoding::utf8(),
             {
                 {{0xC3, 0xA9}, Is::kCharacter, Key::character(0x82)},        // e acute
                 {{0xC3, 0x87}, Is::kCharacter, Key::character(0x80)},        // C cedilla
                 {{0xC2, 0xA0}, Is::kCharacter, Key::character(0xFF)},        // no-break space
                 {{0xE2, 0x98, 0xBA}, Is::kCharacter, Key::character(0x01)},  // a glyph of a control byte
                 {{0xE2, 0x96, 0x91}, Is::kCharacter, Key::character(0xB0)},  // light shade
                 {{0xE2, 0x82, 0xAC}, Is::kCharacter, kNothing},              // euro sign: not in the code page
                 {{0xF0, 0x9F, 0x98, 0x80}, Is::kCharacter, kNothing},        // a face
                 {{0xC2, 0x9B}, Is::kCharacter, kNothing},                    // a C1 control code
                 {{0xF4, 0x8F, 0xBF, 0xBF}, Is::kCharacter, kNothing},        // the last code point
                 {{0xC3}, Is::kUnfinished, {}},
                 {{0xE2, 0x98}, Is::kUnfinished, {}},
                 {{0xF0, 0x9F, 0x98}, Is::kUnfinished, {}},
                 {{0xE0, 0xA0}, Is::kUnfinished, {}},
                 {{0xED, 0x9F}, Is::kUnfinished, {}},
                 // Bytes that begin no character.
                 {{0x80}, Is::kBroken, {}},
                 {{0x9B}, Is::kBroken, {}},
                 {{0xBF}, Is::kBroken, {}},
                 {{0xC0}, Is::kBroken, {}},
                 {{0xC1}, Is::kBroken, {}},
                 {{0xF5}, Is::kBroken, {}},
                 {{0xFF}, Is::kBroken, {}},
                 // Bytes that cannot go on.
                 {{0xC3, 0x41}, Is::kBroken, {}},
                 {{0xC3, 0xC3}, Is::kBroken, {}},
                 {{0xE2, 0x98, 0x33}, Is::kBroken, {}},
                 {{0xE0, 0x9F}, Is::kBroken, {}},  // overlong
                 {{0xC0, 0x80}, Is::kBroken, {}},  // overlong
                 {{0xED, 0xA0}, Is::kBroken, {}},  // a surrogate
                 {{0xF0, 0x8F}, Is::kBroken, {}},  // overlong
                 {{0xF4, 0x90}, Is::kBroken, {}},  // past U+10FFFF
             });
}

// Latin-1, told byte by byte: each byte 128 to 255 is the code point of the
// same number.
TEST(InputEncoding, OneByteACharacter) {
  std::array<std::optional<char32_t>, 128> latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(128 + i);
  latin1[0xA4 - 128].reset();  // as if the set had no character there
  expectRead(InputEncoding::singleByte(latin1),
             {
                 {{0xE9}, Is::kCharacter, Key::character(0x82)},  // e acute
                 {{0xFF}, Is::kCharacter, Key::character(0x98)},  // y diaeresis
                 {{0xA0}, Is::kCharacter, Key::character(0xFF)},  // no-break space
                 {{0x9B}, Is::kCharacter, kNothing},              // a C1 control code
                 {{0xA9}, Is::kCharacter, kNothing},              // copyright sign: not in the code page
                 {{0xA4}, Is::kCharacter, kNothing},              // no character of the set
                 {{0xE9, 0xE9}, Is::kBroken, {}},
             });
}

TEST(InputEncoding, PlainAsciiTypesTheCodePageCharacterOfEachByte) {
  const InputEncoding encoding = InputEncoding::codePageBytes();
  for (unsigned byte = 128; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    const CharacterBytes read = encoding.read(&b, 1);
    EXPECT_EQ(read.is, Is::kCharacter) << byte;
    EXPECT_EQ(read.key, Key::character(b)) << byte;
  }
}

using InputEncodingOfLocale = MadeLocaleTest;

TEST_F(InputEncodingOfLocale, TheLocaleChoosesTheRules) {
  struct LocaleCase {
    std::string locale;
    std::string charmap;  // when the locale is made for the test
    std::string language;
    std::vector<Case> cases;
  };
  const std::vector<LocaleCase> locales = {
      {"C", "", "", {{{0xE9}, Is::kCharacter, Key::character(0xE9)}, {{0x9B}, Is::kCharacter, Key::character(0x9B)}}},
      {"C.UTF-8", "", "", {{{0xC3, 0xA9}, Is::kCharacter, Key::character(0x82)}, {{0x9B}, Is::kBroken, {}}}},
      {"", "ISO-8859-1", "en_US", {{{0xE9}, Is::kCharacter, Key::character(0x82)}, {{0x9B}, Is::kCharacter, kNothing}}},
      {"", "KOI8-R", "ru_RU", {{{0xC1}, Is::kCharacter, kNothing}, {{0x9C}, Is::kCharacter, Key::character(0xF8)}}},
      // Several bytes a character, read by the C library: hiragana A, and a
      // Big5 character whose second byte is in the range of ASCII.
      {"",
       "EUC-JP",
       "ja_JP",
       {{{0xA4}, Is::kUnfinished, {}}, {{0xA4, 0xA2}, Is::kCharacter, kNothing}, {{0xA4, 0x41}, Is::kBroken, {}}}},
      {"", "BIG5", "zh_TW", {{{0xA4}, Is::kUnfinished, {}}, {{0xA4, 0x40}, Is::kCharacter, kNothing}}},
  };
  for (const LocaleCase& c : locales) {
    std::string locale = c.locale;
    if (locale.empty()) {
      locale = make(c.charmap, c.language);
      if (locale.empty()) GTEST_SKIP() << "localedef could not make a locale for " << c.charmap;
    }
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_CTYPE, locale.c_str()), nullptr);
    const InputEncoding encoding = InputEncoding::ofCurrentLocale();
    expectRead(encoding, c.cases);
  }
}

}  // namespace
}  // namespace veradozi
