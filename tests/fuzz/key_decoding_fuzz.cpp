// Any run of terminal reads through the key decoder: the break key always
// breaks, also right after Escape; nothing is typed while the terminal is too
// small to show the screen; a typed character is the byte whose glyph it is
// (or a control code that means nothing else); the Escape byte never passes
// as a character; and the Escape key comes only when nothing followed an
// Escape byte.
//
// Each read takes six bytes: what the read gave (ok, a function key, or
// nothing ready), whether the terminal is too small, and the character or
// function key as four bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "platform/cp437.h"
#include "screen/key_decoding.h"

namespace {

using veradozi::DecodedKey;
using veradozi::Key;
using veradozi::KeyRead;

// Numbers of the terminal library's kind, chosen apart from every character.
constexpr veradozi::KeyCodes kCodes{0, 0x100, 0x19A, 0x107, 0x157, 0x101};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veradozi::KeyDecoder decoder(kCodes);
  bool afterEscapeByte = false;  // the last read but resizes was the Escape byte
  for (std::size_t at = 0; at + 6 <= size; at += 6) {
    const int got = data[at] % 3 == 0 ? kCodes.ok : data[at] % 3 == 1 ? kCodes.keyCodeYes : -1;
    const bool tooSmall = (data[at + 1] & 1) != 0;
    std::uint32_t typed = 0;
    std::memcpy(&typed, data + at + 2, sizeof typed);
    // Function keys are small numbers; most reads use the ones that matter.
    if (got == kCodes.keyCodeYes && (data[at + 1] & 2) != 0) {
      const int known[] = {kCodes.resize, kCodes.backspace, kCodes.enter, kCodes.breakKey};
      typed = static_cast<std::uint32_t>(known[typed % 4]);
    } else if (got == kCodes.ok && (data[at + 1] & 4) != 0) {
      typed %= 128;
    }

    const DecodedKey decoded = decoder.decode(KeyRead{got, typed}, tooSmall);
    const bool escapeByte = got == kCodes.ok && typed == 27;
    const bool breakKey = (got == kCodes.ok && typed == 3) ||
                          (got == kCodes.keyCodeYes && typed == static_cast<std::uint32_t>(kCodes.breakKey));
    if (breakKey) {
      FUZZ_CHECK(decoded.action == DecodedKey::Action::kKey && decoded.key.kind == Key::Kind::kBreak);
    }
    if (decoded.action == DecodedKey::Action::kKey) {
      const Key& key = decoded.key;
      if (tooSmall) FUZZ_CHECK(key.kind == Key::Kind::kBreak);
      if (key.kind == Key::Kind::kEscape) FUZZ_CHECK(afterEscapeByte && got != kCodes.ok && got != kCodes.keyCodeYes);
      if (key.kind == Key::Kind::kCharacter) {
        FUZZ_CHECK(got == kCodes.ok);
        if (typed < 32) {
          FUZZ_CHECK(key.byte == typed);
          for (std::uint32_t special : {3u, 8u, 10u, 13u, 26u, 27u}) FUZZ_CHECK(typed != special);
        } else {
          FUZZ_CHECK(key.byte >= 1 && veradozi::glyphOf(key.byte) == typed);
        }
      }
    }
    if (decoded.action != DecodedKey::Action::kResize) afterEscapeByte = escapeByte;
  }
  return 0;
}
