// Code page 437: every byte of the screen model has a glyph, so no byte ever
// reaches the terminal as a control code, and typed characters that the
// code page holds come back as their byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veradozi {

// The Unicode glyph of a byte. Byte 0 is a blank.
char32_t glyphOf(unsigned char byte);

// The byte of a typed character, if the code page holds it. Control codes
// are not glyphs and give nothing.
std::optional<unsigned char> byteOf(char32_t typed);

// Adds the UTF-8 encoding of a character (a glyph, say) to `text`.
void appendUtf8(std::string& text, char32_t c);

// The UTF-8 character that starts at `at` of `text`, and how many bytes it
// takes; nothing when the bytes there are not a well-formed UTF-8 character
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a value past U+10FFFF).
struct Utf8Character {
  char32_t character;
  std::size_t length;
};
std::optional<Utf8Character> decodeUtf8(std::string_view text, std::size_t at);

}  // namespace veradozi
