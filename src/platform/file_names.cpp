#include "platform/file_names.h"

#include "platform/cp437.h"

namespace veradozi {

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
