// Turning what the terminal library read into console keys. The rules live
// here, with no terminal header: the renderer passes in the few library
// numbers they depend on, so the whole table can be tested without a
// terminal.
#pragma once

#include <cstdint>

#include "screen/terminal.h"

namespace veradozi {

// The terminal library's numbers that decoding depends on.
struct KeyCodes {
  int ok;          // the read gave a character
  int keyCodeYes;  // the read gave a function key
  // Function keys that mean something here; every other one types nothing.
  int resize;
  int backspace;
  int enter;
  int breakKey;
};

// One read: what the library returned, and the character or function key
// it filled in.
struct KeyRead {
  int got;
  std::uint32_t typed;
};

struct DecodedKey {
  enum class Action {
    kKey,      // hand `key` to the console
    kIgnore,   // nothing for the console; read again at once
    kResize,   // the terminal changed size: repaint, then read again
    kSuspend,  // the suspend key: give the terminal back and stop until continued
    kWait,     // nothing was ready: wait for input
  };
  Action action = Action::kWait;
  Key key;
};

// Decodes one read. While the terminal is too small to show the screen,
// nothing can be seen, so nothing is typed either: only the break key, the
// suspend key and resizes still count. The Escape byte comes out as a
// character here; only KeyDecoder, which sees what follows, can tell it.
DecodedKey decodeKey(KeyRead read, bool tooSmall, const KeyCodes& codes);

// Decodes reads one after another, telling Escape from keys whose sequence
// begins with it. The library gives the Escape byte only after waiting for
// the rest of a sequence it knows; a key that then follows at once is Alt
// with that key and types nothing. A sequence the library does not know (a
// control sequence, Escape [ ... final byte, or a single shift, Escape O and
// one byte) is one key that types nothing, so none of its bytes is taken
// for a typed character or a command. Only an Escape that nothing follows
// is the Escape key.
class KeyDecoder {
 public:
  explicit KeyDecoder(const KeyCodes& codes) : codes_(codes) {}
  DecodedKey decode(KeyRead read, bool tooSmall);

 private:
  enum class State {
    kPlain,
    kEscape,           // an Escape byte was read
    kDoubleEscape,     // two: Alt with whatever follows
    kControlSequence,  // Escape [ and its parameter bytes so far
    kSingleShift,      // Escape O
  };
  DecodedKey afterEscape(KeyRead read, bool tooSmall);
  DecodedKey endSequence(bool tooSmall);
  DecodedKey cutSequence(KeyRead read, bool tooSmall);

  KeyCodes codes_;
  State state_ = State::kPlain;
};

}  // namespace veradozi
