// Console operations over the screen model: cursor moves, written text,
// typed lines and single keys. Every text operation is followed by the
// failure check; output is brought to the terminal before every wait.
#pragma once

#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace veradozi {

class Console {
 public:
  // The most characters one typed line holds; further keys are ignored.
  static constexpr std::size_t kLineCapacity = 126;
  // What `readKey` gives for a key that types no character.
  static constexpr char kNoCharacter = 0;

  Console(Terminal& terminal, FailureState& failure) : terminal_(terminal), failure_(failure) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void clearScreen() { screen_.clear(); }
  void moveCursor(int column, int row) { screen_.moveCursor(column, row); }

  void writeText(std::string_view text, std::source_location where = std::source_location::current());
  void writeText(char c, std::source_location where = std::source_location::current());
  void writeText(int number, std::source_location where = std::source_location::current());
  void writeLine(std::source_location where = std::source_location::current());
  void writeLine(std::string_view text, std::source_location where = std::source_location::current());

  // Reads a typed line, echoed at the cursor, and gives its first maxLength
  // characters. Enter ends it and moves to column 1 of the next row.
  // Escape types nothing here.
  std::string readLine(std::size_t maxLength, std::source_location where = std::source_location::current());
  // As readLine, but Escape cancels: nothing is given, and the echo stays
  // for the caller to take away.
  std::optional<std::string> readCancellableLine(std::size_t maxLength,
                                                 std::source_location where = std::source_location::current());
  // Waits for one key, with no echo. Escape is a key that types nothing.
  char readKey(std::source_location where = std::source_location::current());
  // As readKey, but Escape cancels and gives nothing.
  std::optional<char> readCancellableKey(std::source_location where = std::source_location::current());
  // Whether a key waits; the key stays for `readKey`. It blocks until one
  // does, so a loop over it waits in the operating system.
  bool keyPressed(std::source_location where = std::source_location::current());

 private:
  void present();
  Key takeKey();
  std::optional<std::string> lineUntil(std::size_t maxLength, bool escapeCancels, const std::source_location& where);
  std::optional<char> keyUntil(bool escapeCancels, const std::source_location& where);
  [[noreturn]] void stopOn(const Key& key, const std::source_location& where);

  Terminal& terminal_;
  FailureState& failure_;
  Screen screen_;
  bool keyHeld_ = false;
  Key heldKey_;
};

}  // namespace veradozi
