#include "screen/input_encoding.h"

#include <langinfo.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "platform/cp437.h"

namespace veradozi {

static_assert(MB_LEN_MAX <= InputEncoding::kLongestCharacter);

namespace {

using Is = CharacterBytes::Is;

CharacterBytes broken() { return {Is::kBroken, Key::of(Key::Kind::kOther)}; }
CharacterBytes unfinished() { return {Is::kUnfinished, Key::of(Key::Kind::kOther)}; }

// What a whole character types: its code page byte, or nothing where the
// code page lacks it.
CharacterBytes typed(char32_t c) {
  if (std::optional<unsigned char> byte = byteOf(c)) return {Is::kCharacter, Key::character(*byte)};
  return {Is::kCharacter, Key::of(Key::Kind::kOther)};
}

// How many bytes a UTF-8 character that begins with `lead` has; 0 where
// `lead` begins none.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow `lead`: the bounds of the second byte keep out
// overlong forms, surrogates and code points past U+10FFFF.
bool utf8Second(unsigned char lead, unsigned char byte) {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  return byte >= low && byte <= high;
}

CharacterBytes readUtf8(const unsigned char* bytes, std::size_t count) {
  const std::size_t length = utf8Length(bytes[0]);
  if (length == 0 || count > length) return broken();
  char32_t c = bytes[0] & (0x7Fu >> length);
  for (std::size_t i = 1; i < count; ++i) {
    const bool fits = i == 1 ? utf8Second(bytes[0], bytes[i]) : (bytes[i] & 0xC0) == 0x80;
    if (!fits) return broken();
    c = (c << 6) | (bytes[i] & 0x3Fu);
  }
  return count < length ? unfinished() : typed(c);
}

// A character set of several bytes a character, read as the C library reads it.
CharacterBytes readByLibrary(const unsigned char* bytes, std::size_t count) {
  std::mbstate_t state{};
  wchar_t c = 0;
  const std::size_t got = std::mbrtowc(&c, reinterpret_cast<const char*>(bytes), count, &state);
  if (got == static_cast<std::size_t>(-2)) return unfinished();
  if (got != count) return broken();  // invalid, or a whole character before the last byte
  return typed(static_cast<char32_t>(c));
}

}  // namespace

InputEncoding InputEncoding::utf8() { return InputEncoding{}; }

InputEncoding InputEncoding::singleByte(const std::array<std::optional<char32_t>, 128>& upper) {
  InputEncoding encoding;
  encoding.kind_ = Kind::kSingleByte;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    encoding.upper_[i] = upper[i] ? typed(*upper[i]).key : Key::of(Key::Kind::kOther);
  }
  return encoding;
}

InputEncoding InputEncoding::codePageBytes() {
  InputEncoding encoding;
  encoding.kind_ = Kind::kSingleByte;
  for (std::size_t i = 0; i < encoding.upper_.size(); ++i) {
    encoding.upper_[i] = Key::character(static_cast<unsigned char>(128 + i));
  }
  return encoding;
}

InputEncoding InputEncoding::ofCurrentLocale() {
  if (std::string_view(nl_langinfo(CODESET)) == "UTF-8") return utf8();
  if (MB_CUR_MAX > 1) {
    InputEncoding encoding;
    encoding.kind_ = Kind::kLibrary;
    return encoding;
  }
  std::array<std::optional<char32_t>, 128> upper{};
  bool any = false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const auto byte = static_cast<char>(128 + i);
    std::mbstate_t state{};
    wchar_t c = 0;
    if (std::mbrtowc(&c, &byte, 1, &state) != 1) continue;
    upper[i] = static_cast<char32_t>(c);
    any = true;
  }
  // No character above 127: plain ASCII, the C locale's character set.
  return any ? singleByte(upper) : codePageBytes();
}

CharacterBytes InputEncoding::read(const unsigned char* bytes, std::size_t count) const {
  switch (kind_) {
    case Kind::kUtf8:
      return readUtf8(bytes, count);
    case Kind::kSingleByte:
      if (count != 1 || bytes[0] < 128) return broken();
      return {Is::kCharacter, upper_[bytes[0] - 128]};
    case Kind::kLibrary:
      return readByLibrary(bytes, count);
  }
  return broken();  // not reached: every kind is handled above
}

}  // namespace veradozi
