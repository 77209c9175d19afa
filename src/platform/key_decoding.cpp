/*
 * Turns one terminal read at a time into an action: a key, a resize, a suspend, a wait or nothing.
 * Each read is sorted into function key or character, and ordinary keys are dropped while tooSmall
 * is set. KeyDecoder adds memory between calls: it holds an Escape byte back until the next read
 * shows whether it stood alone.
 */
#include "platform/key_decoding.h"

#include "platform/cp437.h"

namespace veradozi {

namespace {

constexpr std::uint32_t kCtrlC = 3;
constexpr std::uint32_t kCtrlZ = 26;  // raw input: the suspend key arrives as its byte
constexpr std::uint32_t kEscapeByte = 27;

DecodedKey give(Key key) { return {DecodedKey::Action::kKey, key}; }
DecodedKey ignore() { return {DecodedKey::Action::kIgnore, {}}; }

DecodedKey decodeFunctionKey(std::uint32_t typed, bool tooSmall, const KeyCodes& codes) {
  const auto code = static_cast<int>(typed);
  if (code == codes.resize) return {DecodedKey::Action::kResize, {}};
  if (code == codes.breakKey) return give(Key::of(Key::Kind::kBreak));
  // Resize and break are tested above this line so that they still work when tooSmall is set.
  if (tooSmall) return ignore();
  if (code == codes.backspace) return give(Key::of(Key::Kind::kBackspace));
  if (code == codes.enter) return give(Key::of(Key::Kind::kEnter));
  return give(Key::of(Key::Kind::kOther));
}

DecodedKey decodeCharacter(std::uint32_t typed, bool tooSmall) {
  if (typed == kCtrlC) return give(Key::of(Key::Kind::kBreak));
  if (typed == kCtrlZ) return {DecodedKey::Action::kSuspend, {}};
  if (tooSmall) return ignore();
  // Enter and Backspace must be picked out before the control-code test below, which would pass 13
  // or 8 on as characters.
  if (typed == '\r' || typed == '\n') return give(Key::of(Key::Kind::kEnter));
  if (typed == 8 || typed == 127) return give(Key::of(Key::Kind::kBackspace));
  // Other control codes pass as their byte; the console decides what they do.
  if (typed < 32) return give(Key::character(static_cast<unsigned char>(typed)));
  if (auto byte = byteOf(static_cast<char32_t>(typed))) return give(Key::character(*byte));
  return give(Key::of(Key::Kind::kOther));
}

}  // namespace

DecodedKey decodeKey(KeyRead read, bool tooSmall, const KeyCodes& codes) {
  if (read.got == codes.keyCodeYes) return decodeFunctionKey(read.typed, tooSmall, codes);
  if (read.got == codes.ok) return decodeCharacter(read.typed, tooSmall);
  return {DecodedKey::Action::kWait, {}};
}

DecodedKey KeyDecoder::decode(KeyRead read, bool tooSmall) {
  const bool escapeByte = read.got == codes_.ok && read.typed == kEscapeByte;
  if (!afterEscape_) {
    if (!escapeByte) return decodeKey(read, tooSmall, codes_);
    afterEscape_ = true;
    return ignore();  // read again at once: what follows decides
  }
  DecodedKey next = decodeKey(read, tooSmall, codes_);
  switch (next.action) {
    case DecodedKey::Action::kWait:
      // Nothing followed, so the Escape was a key of its own.
      afterEscape_ = false;
      return tooSmall ? ignore() : give(Key::of(Key::Kind::kEscape));
    case DecodedKey::Action::kResize:
      return next;  // not a key; the Escape still waits for what follows
    case DecodedKey::Action::kSuspend:
    case DecodedKey::Action::kIgnore:
      afterEscape_ = false;
      return next;
    case DecodedKey::Action::kKey:
      break;
  }
  // The Escape and the key after it become one kOther: Escape then "x" gives neither kEscape nor
  // "x", and a second Escape starts no new sequence. Break alone keeps its meaning.
  afterEscape_ = false;
  if (next.key.kind == Key::Kind::kBreak) return next;
  return give(Key::of(Key::Kind::kOther));
}

}  // namespace veradozi
