// A key as the terminal hands it over, or an end that came in place of one:
// the break key, a request to end, or a terminal that has gone. The console
// decides what keys mean; a wait on something other than a key (a child
// process, the print spooler) learns of an end in the same terms.
#pragma once

namespace veradozi {

struct Key {
  enum class Kind {
    kCharacter,  // a byte typed (code page 437), in `byte`
    kEnter,
    kBackspace,
    kEscape,  // Escape on its own, not the start of another key's sequence
    kOther,   // a key that types no character: arrows, function keys
    kBreak,   // Ctrl-C, Ctrl-Break, or an interrupt sent to the process
    kSignal,  // a request to end (terminate, hang-up, quit); `code` holds it
    kFailed,  // the terminal is gone; `code` holds the system's error number
  };
  Kind kind = Kind::kOther;
  unsigned char byte = 0;
  int code = 0;

  static Key character(unsigned char b) { return Key{Kind::kCharacter, b, 0}; }
  static Key of(Kind k, int c = 0) { return Key{k, 0, c}; }
  friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace veradozi
