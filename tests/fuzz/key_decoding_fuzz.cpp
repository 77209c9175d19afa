// Any run of terminal reads through the key decoder: the break key always
// breaks, whatever came before; a pause ends whatever was unfinished, so no
// part of a key waits past it; a read decoded again on its own ends no key
// once more; nothing is typed while the terminal is too small to show the
// screen; a typed character is the character the bytes before it make in
// the character set (or a control code that means nothing else); the Escape
// byte never passes as a character; the Escape key comes only when nothing
// followed an Escape byte; a key of the number pad (Escape O and a letter)
// types its digit or sign; and after any reads, a pause and a digit type
// that digit.
//
// Each read takes six bytes: what the read gave (ok, a function key, or
// nothing ready), whether the terminal is too small (and, in the first
// read, the character set: UTF-8, the C locale's or Latin-1), and the byte
// or function key in four bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/cp437.h"
#include "screen/key_decoding.h"

namespace {

using veradozi::DecodedKey;
using veradozi::InputEncoding;
using veradozi::Key;
using veradozi::KeyRead;

// Numbers of the terminal library's kind, chosen apart from every byte.
constexpr veradozi::KeyCodes kCodes{0, 0x100, 0x19A, 0x107, 0x157, 0x101, 0x199, false};
constexpr int kNothingReady = -1;

enum class Set { kUtf8, kPlainAscii, kLatin1 };

InputEncoding encodingOf(Set set) {
  if (set == Set::kPlainAscii) return InputEncoding::codePageBytes();
  if (set == Set::kUtf8) return InputEncoding::utf8();
  std::array<std::optional<char32_t>, 128> latin1{};
  for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(128 + i);
  return InputEncoding::singleByte(latin1);
}

KeyRead readOf(const std::uint8_t* at) {
  const int got = at[0] % 3 == 0 ? kCodes.ok : at[0] % 3 == 1 ? kCodes.keyCodeYes : kNothingReady;
  std::uint32_t typed = 0;
  std::memcpy(&typed, at + 2, sizeof typed);
  if (got == kCodes.keyCodeYes && (at[1] & 2) != 0) {
    // Function keys are small numbers; most reads use the ones that matter.
    const int known[] = {kCodes.resize, kCodes.backspace, kCodes.enter, kCodes.breakKey, kCodes.mouse};
    typed = static_cast<std::uint32_t>(known[typed % 5]);
  } else if (got == kCodes.ok) {
    typed %= (at[1] & 4) != 0 ? 128 : 256;  // the library gives bytes
  }
  return {got, typed};
}

// What a key of the number pad types, sent as Escape O and `last`; 0 for a
// byte that no key of the pad ends with.
char padCharacter(std::uint32_t last) {
  const std::string_view lasts = "pqrstuvwxyjklmnoX";
  const std::string_view typed = "0123456789*+,-./=";
  const std::size_t at = lasts.find(static_cast<char>(last));
  return at == std::string_view::npos ? '\0' : typed[at];
}

// The rules for one key handed over. `recent` holds the bytes read so far.
void checkKey(const Key& key, KeyRead read, bool tooSmall, bool afterEscapeByte, Set set, const std::string& recent) {
  if (tooSmall) FUZZ_CHECK(key.kind == Key::Kind::kBreak);
  if (key.kind == Key::Kind::kEscape) FUZZ_CHECK(afterEscapeByte && read.got == kNothingReady);
  if (key.kind != Key::Kind::kCharacter) return;
  FUZZ_CHECK(read.got == kCodes.ok);
  const std::uint32_t typed = read.typed;
  if (typed < 32) {
    FUZZ_CHECK(key.byte == typed);
    for (std::uint32_t special : {3u, 8u, 10u, 13u, 26u, 27u}) FUZZ_CHECK(typed != special);
  } else if (typed < 128) {
    const bool padKey = recent.ends_with(std::string("\x1BO") + static_cast<char>(typed));
    FUZZ_CHECK(key.byte == typed || (padKey && key.byte == static_cast<unsigned char>(padCharacter(typed))));
  } else if (set == Set::kPlainAscii) {
    FUZZ_CHECK(key.byte == typed);
  } else if (set == Set::kLatin1) {
    FUZZ_CHECK(veradozi::glyphOf(key.byte) == typed);
  } else {
    std::string encoded;
    veradozi::appendUtf8(encoded, veradozi::glyphOf(key.byte));
    FUZZ_CHECK(key.byte >= 1 && recent.ends_with(encoded));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Set set = size < 2 ? Set::kUtf8 : static_cast<Set>((data[1] >> 4) % 3);
  veradozi::KeyDecoder decoder(kCodes, encodingOf(set));
  bool afterEscapeByte = false;  // the last read but resizes was the Escape byte
  std::string recent;            // the bytes read so far
  for (std::size_t at = 0; at + 6 <= size; at += 6) {
    const KeyRead read = readOf(data + at);
    const bool tooSmall = (data[at + 1] & 1) != 0;
    if (read.got == kCodes.ok) recent.push_back(static_cast<char>(read.typed));
    for (int pass = 0; pass < 2; ++pass) {
      const DecodedKey decoded = decoder.decode(read, tooSmall);
      const bool breakKey =
          (read.got == kCodes.ok && read.typed == 3) ||
          (read.got == kCodes.keyCodeYes && read.typed == static_cast<std::uint32_t>(kCodes.breakKey));
      if (breakKey) {
        FUZZ_CHECK(decoded.action == DecodedKey::Action::kKey && decoded.key.kind == Key::Kind::kBreak);
      }
      if (breakKey || read.got == kNothingReady) FUZZ_CHECK(decoder.idle() && !decoded.again);
      if (decoded.action == DecodedKey::Action::kKey) {
        checkKey(decoded.key, read, tooSmall, afterEscapeByte, set, recent);
      }
      if (decoded.action != DecodedKey::Action::kResize) {
        afterEscapeByte = read.got == kCodes.ok && read.typed == 27;
      }
      if (!decoded.again) break;
      FUZZ_CHECK(pass == 0);  // decoded again on its own, a read ends nothing before it
    }
  }
  // Whatever came before, a pause and then a digit type the digit.
  decoder.decode({kNothingReady, 0}, false);
  const DecodedKey digit = decoder.decode({kCodes.ok, '3'}, false);
  FUZZ_CHECK(digit.action == DecodedKey::Action::kKey && digit.key == Key::character('3'));
  return 0;
}
