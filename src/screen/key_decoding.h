// Turning what the terminal library read into console keys. The rules live
// here, with no terminal header: the renderer passes in the few library
// numbers they depend on, so the whole table can be tested without a
// terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/input_encoding.h"
#include "screen/terminal.h"

namespace veradozi {

// The terminal library's numbers that decoding depends on.
struct KeyCodes {
  int ok;          // the read gave a byte
  int keyCodeYes;  // the read gave a function key
  // Function keys that mean something here; every other one types nothing.
  int resize;
  int backspace;
  int enter;
  int breakKey;
  // The library's mouse key: the start of a mouse report, whose rest it
  // leaves unread. The rest is three bytes, or parameters up to a final
  // byte where the terminal's mouse key is the start of the newer report.
  int mouse;
  bool mouseParameters;
};

// The keys of the number pad where the terminal sends them as Escape O and
// one byte, as in its application mode: that byte, and at the same place
// what the key types, the pad's Enter last ('\r').
inline constexpr std::string_view kNumberPadFinals = "pqrstuvwxyjklmnoXM";
inline constexpr std::string_view kNumberPadTyped = "0123456789*+,-./=\r";
static_assert(kNumberPadFinals.size() == kNumberPadTyped.size());

// One read: what the library returned, and the byte or function key it gave.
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
  // The read was not part of what came before and ended it: after this
  // action, the same read is decoded again, on its own.
  bool again = false;
};

// Decodes one read of a byte below 128 or a function key. While the terminal
// is too small to show the screen, nothing can be seen, so nothing is typed
// either: only the break key, the suspend key and resizes still count. The
// Escape byte comes out as a character here; only KeyDecoder, which sees
// what follows, can tell it.
DecodedKey decodeKey(KeyRead read, bool tooSmall, const KeyCodes& codes);

// Decodes reads one after another into keys: characters of the locale's
// character set that take more than one byte, and Escape told from keys and
// terminal reports whose bytes begin with it. The library gives the Escape
// byte only after waiting for the rest of a sequence it knows; a key that
// then follows at once is Alt with that key and types nothing. A sequence
// the library does not know (a control sequence, Escape [ ... final byte; a
// single shift, Escape O and one byte; a mouse report; a string of the
// terminal's up to its BEL or string terminator) is one key that types
// nothing, so none of its bytes is taken for a typed character or a
// command. Only an Escape that nothing follows is the Escape key, and so is
// Escape twice that nothing follows (Alt with Escape). The one exception
// is the number pad in the terminal's application mode, whose keys come as
// single shifts: they type their digits and signs.
//
// A byte that cannot go on with what came before ends it: what came before
// is one key that types nothing, and that byte is decoded again on its own.
// Nothing ready ends whatever is unfinished the same way, so no part of a
// key waits past a pause in the input. Ctrl-C breaks whatever came before.
class KeyDecoder {
 public:
  KeyDecoder(const KeyCodes& codes, const InputEncoding& encoding) : codes_(codes), encoding_(encoding) {}
  DecodedKey decode(KeyRead read, bool tooSmall);
  // Holds part of a key that the library does not wait for, as it does after
  // an Escape: the next read is to wait for the rest as long as the library
  // waits after an Escape.
  bool waitsForRest() const {
    return state_ != State::kPlain && state_ != State::kEscape && state_ != State::kDoubleEscape;
  }
  // Holds nothing: the next read begins a key.
  bool idle() const { return state_ == State::kPlain; }

 private:
  enum class State {
    kPlain,
    kEscape,           // an Escape byte was read
    kDoubleEscape,     // two: Alt with whatever follows
    kControlSequence,  // Escape [ and its parameter bytes so far
    kSingleShift,      // Escape O
    kMouse,            // a mouse report of three bytes, `left_` of them to come
    kString,           // a string of the terminal's, up to its BEL or string terminator
    kStringEscape,     // an Escape in a string: a string terminator if \ follows
    kCharacter,        // the first bytes of a character, in `bytes_`
  };
  DecodedKey plain(KeyRead read, bool tooSmall);
  DecodedKey afterEscape(KeyRead read, bool tooSmall);
  DecodedKey inControlSequence(KeyRead read, bool tooSmall);
  DecodedKey inSingleShift(KeyRead read, bool tooSmall);
  DecodedKey inString(KeyRead read, bool tooSmall);
  DecodedKey inCharacter(KeyRead read, bool tooSmall);
  DecodedKey beginCharacter(std::uint32_t byte, bool tooSmall);
  DecodedKey beginMouseReport();
  DecodedKey endSequence(bool tooSmall);
  DecodedKey cutSequence(bool tooSmall);
  DecodedKey pause(bool tooSmall);
  bool isByte(KeyRead read) const { return read.got == codes_.ok && read.typed < 256; }

  KeyCodes codes_;
  InputEncoding encoding_;
  State state_ = State::kPlain;
  bool altCharacter_ = false;  // kCharacter, kSingleShift: an Escape came first, so the key is Alt with it
  std::size_t taken_ = 0;      // kControlSequence: parameter bytes; kCharacter: bytes in `bytes_`
  int left_ = 0;               // kMouse: bytes still to come
  std::array<unsigned char, InputEncoding::kLongestCharacter> bytes_{};
};

}  // namespace veradozi
