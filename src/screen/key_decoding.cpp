#include "screen/key_decoding.h"

namespace veradozi {

namespace {

constexpr std::uint32_t kCtrlC = 3;
constexpr std::uint32_t kBell = 7;
constexpr std::uint32_t kCtrlZ = 26;  // raw input: the suspend key arrives as its byte
constexpr std::uint32_t kEscapeByte = 27;

DecodedKey give(Key key) { return {DecodedKey::Action::kKey, key}; }
DecodedKey ignore() { return {DecodedKey::Action::kIgnore, {}}; }
// One key that types nothing; while the terminal is too small, not even that.
DecodedKey nothingTyped(bool tooSmall) { return tooSmall ? ignore() : give(Key::of(Key::Kind::kOther)); }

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
  if (typed < 127) return give(Key::character(static_cast<unsigned char>(typed)));
  return give(Key::of(Key::Kind::kOther));  // no byte of ASCII
}

// The second byte of the strings a terminal sends: operating system
// command, device control, application program command, privacy message
// and start of string.
bool beginsString(std::uint32_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// What a key of the number pad types where the terminal sends it as Escape O
// and one byte; nothing (0) for any other byte, such as those of the
// function keys F1 to F4.
char keypadCharacter(std::uint32_t c) {
  const std::size_t at = kNumberPadFinals.find(static_cast<char>(c));
  return at == std::string_view::npos ? '\0' : kNumberPadTyped[at];
}

}  // namespace

DecodedKey decodeKey(KeyRead read, bool tooSmall, const KeyCodes& codes) {
  if (read.got == codes.keyCodeYes) return decodeFunctionKey(read.typed, tooSmall, codes);
  if (read.got == codes.ok) return decodeCharacter(read.typed, tooSmall);
  return {DecodedKey::Action::kWait, {}};
}

DecodedKey KeyDecoder::decode(KeyRead read, bool tooSmall) {
  // A key that begins nothing: the break key is decoded as a key there too.
  if (state_ == State::kPlain) return plain(read, tooSmall);
  const bool function = read.got == codes_.keyCodeYes;
  if ((read.got == codes_.ok && read.typed == kCtrlC) ||
      (function && read.typed == static_cast<std::uint32_t>(codes_.breakKey))) {
    state_ = State::kPlain;  // the break key breaks whatever came before
    return give(Key::of(Key::Kind::kBreak));
  }
  // A resize is no part of a key: what follows still decides.
  if (function && read.typed == static_cast<std::uint32_t>(codes_.resize)) return {DecodedKey::Action::kResize, {}};
  if (!function && read.got != codes_.ok) return pause(tooSmall);
  switch (state_) {
    case State::kEscape:
    case State::kDoubleEscape:
      return afterEscape(read, tooSmall);
    case State::kControlSequence:
      return inControlSequence(read, tooSmall);
    case State::kSingleShift:
      return inSingleShift(read, tooSmall);
    case State::kMouse:
      if (!isByte(read)) return cutSequence(tooSmall);
      return --left_ == 0 ? endSequence(tooSmall) : ignore();
    case State::kString:
    case State::kStringEscape:
      return inString(read, tooSmall);
    case State::kCharacter:
      return inCharacter(read, tooSmall);
    case State::kPlain:
      break;
  }
  return ignore();  // not reached: every state is handled above
}

DecodedKey KeyDecoder::plain(KeyRead read, bool tooSmall) {
  if (read.got == codes_.keyCodeYes && read.typed == static_cast<std::uint32_t>(codes_.mouse)) {
    return beginMouseReport();
  }
  if (!isByte(read)) return decodeKey(read, tooSmall, codes_);
  if (read.typed == kEscapeByte) {
    state_ = State::kEscape;
    return ignore();  // read again at once: what follows decides
  }
  if (read.typed >= 128) {
    altCharacter_ = false;
    return beginCharacter(read.typed, tooSmall);
  }
  return decodeCharacter(read.typed, tooSmall);
}

DecodedKey KeyDecoder::afterEscape(KeyRead read, bool tooSmall) {
  const std::uint32_t c = isByte(read) ? read.typed : 0;
  const bool lone = state_ == State::kEscape;
  state_ = State::kPlain;
  if (c == kEscapeByte && lone) {
    state_ = State::kDoubleEscape;
    return ignore();
  }
  if (c == '[' || c == 'O' || beginsString(c)) {
    taken_ = 0;
    altCharacter_ = !lone;  // a keypad key after Alt types nothing
    state_ = c == '[' ? State::kControlSequence : c == 'O' ? State::kSingleShift : State::kString;
    return ignore();
  }
  if (c >= 128) {
    altCharacter_ = true;
    return beginCharacter(c, tooSmall);
  }
  if (read.got == codes_.keyCodeYes && read.typed == static_cast<std::uint32_t>(codes_.mouse)) {
    return beginMouseReport();
  }
  const DecodedKey next = decodeKey(read, tooSmall, codes_);
  if (next.action != DecodedKey::Action::kKey) return next;  // the suspend key still suspends
  return nothingTyped(tooSmall);                             // Alt with that key
}

DecodedKey KeyDecoder::inControlSequence(KeyRead read, bool tooSmall) {
  const std::uint32_t c = isByte(read) ? read.typed : 0;
  // Parameter and intermediate bytes go on; a final byte ends it.
  if (c >= 0x20 && c <= 0x3F) {
    ++taken_;
    return ignore();
  }
  if (c < 0x40 || c > 0x7E) return cutSequence(tooSmall);
  if (c == 'M' && taken_ == 0) {  // Escape [ M: a mouse report, three bytes follow
    state_ = State::kMouse;
    left_ = 3;
    return ignore();
  }
  return endSequence(tooSmall);
}

DecodedKey KeyDecoder::inSingleShift(KeyRead read, bool tooSmall) {
  if (!isByte(read) || read.typed < 0x20 || read.typed > 0x7E) return cutSequence(tooSmall);
  if (read.typed < 0x40) {
    // Parameters: a function key with a modifier, as Escape O 2 P is
    // Shift-F1 on some terminals. It goes on to its final byte as a control
    // sequence does, so that byte is typed neither.
    state_ = State::kControlSequence;
    taken_ = 1;  // past its first byte: no mouse report
    return ignore();
  }
  const char typed = keypadCharacter(read.typed);
  if (typed == 0 || altCharacter_ || tooSmall) return endSequence(tooSmall);
  state_ = State::kPlain;
  return give(typed == '\r' ? Key::of(Key::Kind::kEnter) : Key::character(static_cast<unsigned char>(typed)));
}

DecodedKey KeyDecoder::inString(KeyRead read, bool tooSmall) {
  const std::uint32_t c = isByte(read) ? read.typed : 0;
  if (state_ == State::kStringEscape) {
    if (c == '\\') return endSequence(tooSmall);  // the string terminator
    // The Escape begins what follows; the string before it is one key.
    state_ = State::kEscape;
    DecodedKey cut = nothingTyped(tooSmall);
    cut.again = true;
    return cut;
  }
  if (c == kBell) return endSequence(tooSmall);
  if (c == kEscapeByte) {
    state_ = State::kStringEscape;
    return ignore();
  }
  if ((c >= 0x20 && c <= 0x7E) || c >= 0x80) return ignore();  // the string's text
  return cutSequence(tooSmall);                                // a control code or a key
}

DecodedKey KeyDecoder::beginCharacter(std::uint32_t byte, bool tooSmall) {
  state_ = State::kCharacter;
  taken_ = 0;
  return inCharacter({codes_.ok, byte}, tooSmall);
}

DecodedKey KeyDecoder::inCharacter(KeyRead read, bool tooSmall) {
  if (!isByte(read)) return cutSequence(tooSmall);
  bytes_[taken_++] = static_cast<unsigned char>(read.typed);
  const CharacterBytes so = encoding_.read(bytes_.data(), taken_);
  switch (so.is) {
    case CharacterBytes::Is::kUnfinished:
      if (taken_ < bytes_.size()) return ignore();
      return endSequence(tooSmall);  // longer than any character: not one
    case CharacterBytes::Is::kCharacter:
      state_ = State::kPlain;
      if (tooSmall) return ignore();
      return give(altCharacter_ ? Key::of(Key::Kind::kOther) : so.key);
    case CharacterBytes::Is::kBroken:
      // A byte that begins no character is one key on its own; one that
      // cannot go on with a character's first bytes ends them.
      if (taken_ == 1) return endSequence(tooSmall);
      return cutSequence(tooSmall);
  }
  return ignore();  // not reached: every reading is handled above
}

DecodedKey KeyDecoder::beginMouseReport() {
  if (codes_.mouseParameters) {
    state_ = State::kControlSequence;
    taken_ = 1;  // the report's own introducer: no three-byte report follows
  } else {
    state_ = State::kMouse;
    left_ = 3;
  }
  return ignore();
}

DecodedKey KeyDecoder::endSequence(bool tooSmall) {
  state_ = State::kPlain;
  return nothingTyped(tooSmall);
}

DecodedKey KeyDecoder::cutSequence(bool tooSmall) {
  DecodedKey cut = endSequence(tooSmall);
  cut.again = true;
  return cut;
}

// Escape pressed twice within the library's wait comes as Alt with Escape;
// it is the Escape key too, so a user who presses it twice quickly cancels
// once, as with one press.
DecodedKey KeyDecoder::pause(bool tooSmall) {
  const bool escape = state_ == State::kEscape || state_ == State::kDoubleEscape;
  state_ = State::kPlain;
  if (tooSmall) return ignore();
  return give(Key::of(escape ? Key::Kind::kEscape : Key::Kind::kOther));
}

}  // namespace veradozi
