#include "platform/file_names.h"

#include <cstddef>
#include <optional>

#include "platform/cp437.h"

namespace veradozi {

namespace {

// The character that starts at `at`, and how many bytes it takes; nothing
// when the bytes there are not a well-formed UTF-8 character (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a
// value past U+10FFFF).
struct Decoded {
  char32_t character;
  std::size_t length;
};

std::optional<Decoded> decodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return Decoded{value, length};
}

}  // namespace

std::string diskName(std::string_view shown) {
  std::string disk;
  disk.reserve(shown.size());
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    // Byte 0 ends a name on the disk and is never part of one here.
    if ((byte >= 0x20 && byte < 0x7F) || byte == 0) {
      disk.push_back(c);
    } else {
      appendUtf8(disk, glyphOf(byte));
    }
  }
  return disk;
}

std::string shownName(std::string_view disk) {
  std::string shown;
  shown.reserve(disk.size());
  for (std::size_t at = 0; at < disk.size();) {
    const auto decoded = decodeUtf8(disk, at);
    if (!decoded) {
      shown.push_back('?');
      ++at;
      continue;
    }
    // The glyphs of bytes 1 to 31 (such as the smiling face) are shown as
    // "?" too: no key types those bytes, so the name could not be typed
    // back as shown.
    const auto byte = byteOf(decoded->character);
    shown.push_back(byte && *byte >= 0x20 ? static_cast<char>(*byte) : '?');
    at += decoded->length;
  }
  return shown;
}

}  // namespace veradozi
