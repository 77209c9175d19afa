// What the console needs from a real or scripted terminal: show the screen
// model, and hand over keys. The console decides what the keys mean.
#pragma once

#include <chrono>
#include <optional>

#include "platform/key.h"
#include "platform/refusal.h"

namespace veradozi {

class Screen;

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the terminal up to date with the model. Gives nothing, or the
  // refusal of an output that failed, the system's error number its code. Presented the same screen again, a
  // terminal may look only at the rows it names as changed: whoever presents
  // it forgets its changes after each present, and only then.
  virtual std::optional<Refusal> present(const Screen& screen) = 0;
  // Waits, blocked in the operating system, for the next key. A key typed
  // ahead is given at once. Resizes are the terminal's own affair, and so is
  // the suspend key: the wait goes on after the program is continued.
  virtual Key nextKey() = 0;
  // As nextKey, but gives nothing once `limit` has passed without a key. The
  // wait is as blocked as nextKey's: it takes no processor time. A terminal
  // that keeps no time (a test's) waits for the key whatever the limit.
  virtual std::optional<Key> nextKeyWithin(std::chrono::milliseconds /*limit*/) { return nextKey(); }
};

}  // namespace veradozi
