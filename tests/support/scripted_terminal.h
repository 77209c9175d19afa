// A terminal for tests: keys come from a script, and every screen the
// program shows before a wait is kept for the test to read.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "screen/terminal.h"
#include "support/screen_printer.h"

namespace veradozi::testing {

// Thrown when the program waits for a key that the script does not hold.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the program waited for a key the script does not hold") {}
};

class ScriptedTerminal final : public Terminal {
 public:
  // Each byte of `text` as a typed character.
  ScriptedTerminal& type(std::string_view text) {
    for (char c : text) keys_.push_back(Key::character(static_cast<unsigned char>(c)));
    return *this;
  }
  // `text`, then Enter.
  ScriptedTerminal& line(std::string_view text) {
    type(text);
    return press(Key::Kind::kEnter);
  }
  ScriptedTerminal& press(Key::Kind kind, int code = 0) {
    keys_.push_back(Key::of(kind, code));
    return *this;
  }
  // A long time without a key: a wait with a time limit ends with none; a
  // wait without one goes on to the next key.
  ScriptedTerminal& idle() {
    keys_.push_back(std::nullopt);
    return *this;
  }

  std::optional<Refusal> present(const Screen& screen) override {
    shown.push_back(screen);
    const int error = presentError != 0 ? presentError : keys_.empty() ? presentErrorOnceDone : 0;
    if (error == 0) return std::nullopt;
    return Refusal{static_cast<std::uint16_t>(error), "the scripted output fails"};
  }

  Key nextKey() override {
    while (!keys_.empty() && !keys_.front()) keys_.pop_front();
    if (keys_.empty()) throw ScriptEnded();
    Key key = *keys_.front();
    keys_.pop_front();
    ++keysTaken;
    return key;
  }

  std::optional<Key> nextKeyWithin(std::chrono::milliseconds limit) override {
    limits.push_back(limit);
    if (!keys_.empty() && !keys_.front()) {
      keys_.pop_front();
      return std::nullopt;
    }
    return nextKey();
  }

  bool scriptDone() const { return keys_.empty(); }

  // The screen as shown before each wait, oldest first.
  std::vector<Screen> shown;
  // The error number that makes every `present` fail from now on; 0 for none.
  int presentError = 0;
  // The same, from the moment the last key of the script has been taken.
  int presentErrorOnceDone = 0;
  int keysTaken = 0;
  // The limit of every wait that had one, oldest first.
  std::vector<std::chrono::milliseconds> limits;

 private:
  std::deque<std::optional<Key>> keys_;  // nothing: time passes
};

}  // namespace veradozi::testing
