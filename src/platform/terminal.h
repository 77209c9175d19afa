// What the console needs from a real or scripted terminal: show the screen
// model, and hand over keys. The console decides what the keys mean.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace veradozi {

class Screen;

struct Key {
  enum class Kind {
    kCharacter,  // a byte typed (code page 437), in `byte`
    kEnter,
    kBackspace,
    kEscape,     // Escape on its own, not the start of another key's sequence
    kOther,      // a key that types no character: arrows, function keys
    kBreak,      // Ctrl-C, Ctrl-Break, or an interrupt sent to the process
    kSignal,     // a request to end (terminate, hang-up, quit); `code` holds it
    kFailed,     // the terminal is gone; `code` holds the system's error number
  };
  Kind kind = Kind::kOther;
  unsigned char byte = 0;
  int code = 0;

  static Key character(unsigned char b) { return Key{Kind::kCharacter, b, 0}; }
  static Key of(Kind k, int c = 0) { return Key{k, 0, c}; }
  friend bool operator==(const Key&, const Key&) = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the terminal up to date with the model. Returns 0, or the system's
  // error number when the output failed.
  virtual int present(const Screen& screen) = 0;
  // Waits, blocked in the operating system, for the next key. A key typed
  // ahead is given at once. Resizes are the terminal's own affair, and so is
  // the suspend key: the wait goes on after the program is continued.
  virtual Key nextKey() = 0;
  // As nextKey, but gives nothing once `limit` has passed without a key. The
  // wait is as blocked as nextKey's: it takes no processor time.
  virtual std::optional<Key> nextKeyWithin(std::chrono::milliseconds limit) = 0;
};

}  // namespace veradozi
