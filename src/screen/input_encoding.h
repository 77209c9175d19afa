// How the bytes a terminal sends for a typed character make that character,
// in the character set of the user's locale, and what it types here: the
// code page 437 byte whose glyph it is, or nothing. Bytes below 128 are
// ASCII in every character set this is used with; these rules are about a
// character that begins with a byte of 128 or more.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/key.h"

namespace veradozi {

// What the bytes taken so far for one character are.
struct CharacterBytes {
  enum class Is {
    kUnfinished,  // the beginning of a character: more bytes must follow
    kCharacter,   // a whole character; `key` is what it types
    kBroken,      // the last byte cannot continue the character (or, alone, begin one)
  };
  Is is = Is::kBroken;
  Key key;  // a code page 437 character, or a key that types nothing
};

class InputEncoding {
 public:
  // The most bytes one character takes in any character set.
  static constexpr std::size_t kLongestCharacter = 16;

  // UTF-8 as it is written: no overlong forms, no surrogates, nothing past
  // U+10FFFF.
  static InputEncoding utf8();
  // A character set of one byte a character: the character of each byte 128
  // to 255, or nothing where the byte is none.
  static InputEncoding singleByte(const std::array<std::optional<char32_t>, 128>& upper);
  // Plain ASCII, as in the C locale: each byte 128 to 255 is one character,
  // the code page 437 character of that byte.
  static InputEncoding codePageBytes();
  // The character set of LC_CTYPE as the locale is set now. A set of more
  // than one byte a character other than UTF-8 is read with the C library's
  // own decoder, in the locale of the moment of each read.
  static InputEncoding ofCurrentLocale();

  // `bytes` are the bytes of one character so far, the first of them 128 or
  // more; `count` is at least 1.
  CharacterBytes read(const unsigned char* bytes, std::size_t count) const;

 private:
  enum class Kind { kUtf8, kSingleByte, kLibrary };
  Kind kind_ = Kind::kUtf8;
  std::array<Key, 128> upper_{};  // kSingleByte: what each byte 128 to 255 types
};

}  // namespace veradozi
