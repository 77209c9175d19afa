// Code page 437: every byte of the screen model has a glyph, so no byte ever
// reaches the terminal as a control code, and typed characters that the
// code page holds come back as their byte.
#pragma once

#include <optional>
#include <string>

namespace veradozi {

// The Unicode glyph of a byte. Byte 0 is a blank.
char32_t glyphOf(unsigned char byte);

// The byte of a typed character, if the code page holds it. Control codes
// are not glyphs and give nothing.
std::optional<unsigned char> byteOf(char32_t typed);

// Adds the UTF-8 encoding of a character (a glyph, say) to `text`.
void appendUtf8(std::string& text, char32_t c);

}  // namespace veradozi
