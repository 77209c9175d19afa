#include "screen/key_decoding.h"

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
  if (tooSmall) return ignore();
  if (code == codes.backspace) return give(Key::of(Key::Kind::kBackspace));
  if (code == codes.enter) return give(Key::of(Key::Kind::kEnter));
  return give(Key::of(Key::Kind::kOther));
}

DecodedKey decodeCharacter(std::uint32_t typed, bool tooSmall) {
  if (typed == kCtrlC) return give(Key::of(Key::Kind::kBreak));
  if (typed == kCtrlZ) return {DecodedKey::Action::kSuspend, {}};
  if (tooSmall) return ignore();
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
  const bool isCharacter = read.got == codes_.ok;
  const std::uint32_t c = read.typed;
  switch (state_) {
    case State::kPlain:
      if (isCharacter && c == kEscapeByte) {
        state_ = State::kEscape;
        return ignore();  // read again at once: what follows decides
      }
      return decodeKey(read, tooSmall, codes_);
    case State::kEscape:
    case State::kDoubleEscape:
      if (isCharacter && c == kEscapeByte && state_ == State::kEscape) {
        state_ = State::kDoubleEscape;
        return ignore();
      }
      if (isCharacter && c == '[') {
        state_ = State::kControlSequence;
        return ignore();
      }
      if (isCharacter && c == 'O') {
        state_ = State::kSingleShift;
        return ignore();
      }
      return afterEscape(read, tooSmall);
    case State::kControlSequence:
      // Parameter and intermediate bytes go on; a final byte ends it.
      if (isCharacter && c >= 0x20 && c <= 0x3F) return ignore();
      if (isCharacter && c >= 0x40 && c <= 0x7E) return endSequence(tooSmall);
      return cutSequence(read, tooSmall);
    case State::kSingleShift:
      if (isCharacter && c >= 0x20 && c <= 0x7E) return endSequence(tooSmall);
      return cutSequence(read, tooSmall);
  }
  return ignore();  // not reached: every state is handled above
}

DecodedKey KeyDecoder::afterEscape(KeyRead read, bool tooSmall) {
  DecodedKey next = decodeKey(read, tooSmall, codes_);
  if (next.action == DecodedKey::Action::kResize) return next;  // not a key; what follows still decides
  const bool lone = state_ == State::kEscape;
  state_ = State::kPlain;
  switch (next.action) {
    case DecodedKey::Action::kWait:
      if (tooSmall) return ignore();
      return give(Key::of(lone ? Key::Kind::kEscape : Key::Kind::kOther));
    case DecodedKey::Action::kKey:
      if (next.key.kind == Key::Kind::kBreak) return next;
      return give(Key::of(Key::Kind::kOther));  // Alt with that key
    default:
      return next;
  }
}

DecodedKey KeyDecoder::endSequence(bool tooSmall) {
  state_ = State::kPlain;
  return tooSmall ? ignore() : give(Key::of(Key::Kind::kOther));
}

DecodedKey KeyDecoder::cutSequence(KeyRead read, bool tooSmall) {
  if (read.got == codes_.ok && read.typed == kEscapeByte) {
    state_ = State::kEscape;  // what was read of the sequence types nothing
    return ignore();
  }
  DecodedKey next = decodeKey(read, tooSmall, codes_);
  if (next.action == DecodedKey::Action::kResize) return next;
  // Nothing more came (Alt with [ or O, or a sequence cut short): one key
  // that types nothing. Anything else counts on its own.
  if (next.action == DecodedKey::Action::kWait) return endSequence(tooSmall);
  state_ = State::kPlain;
  return next;
}

}  // namespace veradozi
