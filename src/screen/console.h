// Console operations over the screen model: cursor moves, written text,
// typed lines and single keys. Output is brought to the terminal before every
// wait; a terminal that fails there, or is found gone, stops the program with
// the report for the place of the wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/secret_memory.h"
#include "screen/screen.h"
#include "screen/terminal.h"

namespace veradozi {

class Console {
 public:
  // The most characters one typed line holds; further keys are ignored.
  static constexpr std::size_t kLineCapacity = 126;
  // What `readKey` gives for a key that types no character.
  static constexpr char kNoCharacter = 0;

  explicit Console(Terminal& terminal) : terminal_(terminal) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void clearScreen() { screen_.clear(); }
  void moveCursor(int column, int row) { screen_.moveCursor(column, row); }

  void writeText(std::string_view text) { screen_.write(text); }
  void writeText(char c) { screen_.put(static_cast<unsigned char>(c)); }
  void writeText(int number) { screen_.write(std::to_string(number)); }
  void writeLine() { screen_.newLine(); }
  void writeLine(std::string_view text) {
    screen_.write(text);
    screen_.newLine();
  }

  // Reads a typed line, echoed at the cursor, and gives its first maxLength
  // characters. Enter ends it and moves to column 1 of the next row.
  // Escape types nothing here. The line may be a secret (a code word, a
  // passcode): it is typed into, and given in, the secrets' storage.
  SecretString readLine(std::size_t maxLength, std::source_location where = std::source_location::current());
  // As readLine, but Escape cancels: nothing is given, and the echo stays
  // for the caller to take away.
  std::optional<SecretString> readCancellableLine(std::size_t maxLength,
                                                  std::source_location where = std::source_location::current());
  // Waits for one key, with no echo. Escape is a key that types nothing.
  char readKey(std::source_location where = std::source_location::current());
  // As readKey, but Escape cancels and gives nothing.
  std::optional<char> readCancellableKey(std::source_location where = std::source_location::current());
  // Whether a key waits; the key stays for `readKey`. It blocks until one
  // does, so a loop over it waits in the operating system.
  bool keyPressed(std::source_location where = std::source_location::current());
  // Brings the screen to the terminal now, as every wait does first: for the
  // last screen of a run, which no wait follows. A terminal that fails here
  // stops the program as at a wait.
  void show(std::source_location where = std::source_location::current()) { present(where); }
  // As keyPressed, but false when `limit` passes first, with no key.
  bool keyPressedWithin(std::chrono::milliseconds limit, std::source_location where = std::source_location::current());

 private:
  void present(const std::source_location& where);
  Key takeKey();
  std::optional<SecretString> lineUntil(std::size_t maxLength, bool escapeCancels, const std::source_location& where);
  std::optional<char> keyUntil(bool escapeCancels, const std::source_location& where);
  [[noreturn]] void stopOn(const Key& key, const std::source_location& where);

  Terminal& terminal_;
  Screen screen_;
  bool keyHeld_ = false;
  Key heldKey_;
};

}  // namespace veradozi
