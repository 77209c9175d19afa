#include "screen/console.h"

#include <utility>
#include <vector>

#include "platform/secret_memory.h"

namespace veradozi {

void Console::present(const std::source_location& where) {
  if (int error = terminal_.present(screen_); error != 0) {
    stopWithReport(static_cast<std::uint16_t>(error), Location::of(where));
  }
  // The terminal has taken the rows written so far.
  screen_.forgetChanges();
}

Key Console::takeKey() {
  if (keyHeld_) {
    keyHeld_ = false;
    return heldKey_;
  }
  return terminal_.nextKey();
}

void Console::stopOn(const Key& key, const std::source_location& where) {
  if (key.kind == Key::Kind::kBreak) {
    // The break key echoes a caret, a C and a line end, then ends the run.
    screen_.write("^C");
    screen_.newLine();
    terminal_.present(screen_);
  }
  stopForEnd(key, Location::of(where));
}

std::string Console::readLine(std::size_t maxLength, std::source_location where) {
  return *lineUntil(maxLength, false, where);
}

std::optional<std::string> Console::readCancellableLine(std::size_t maxLength, std::source_location where) {
  return lineUntil(maxLength, true, where);
}

std::optional<std::string> Console::lineUntil(std::size_t maxLength, bool escapeCancels,
                                              const std::source_location& where) {
  std::string line;
  // Room for the longest line from the start, so the line is never moved to
  // a larger place and leaves no copy behind; whatever stays here is wiped on
  // every way out, a stop included.
  line.reserve(kLineCapacity);
  struct Wiper {
    std::string& text;
    ~Wiper() { wipe(text); }
  } wiper{line};
  // Where each echoed character was written, with the scroll count at the
  // time, so Backspace finds it again even after the screen has scrolled.
  struct Echo {
    int column;
    int row;
    std::uint64_t scrolls;
  };
  std::vector<Echo> echoes;
  for (;;) {
    present(where);
    Key key = takeKey();
    switch (key.kind) {
      case Key::Kind::kCharacter:
        if (key.byte >= 32 && line.size() < kLineCapacity) {
          echoes.push_back({screen_.column(), screen_.row(), screen_.scrollCount()});
          line.push_back(static_cast<char>(key.byte));
          screen_.put(key.byte);
        }
        break;
      case Key::Kind::kBackspace:
        if (!line.empty()) {
          Echo echo = echoes.back();
          echoes.pop_back();
          line.pop_back();
          auto scrolled = static_cast<int>(screen_.scrollCount() - echo.scrolls);
          int row = echo.row - scrolled;
          if (row >= 1) {
            screen_.moveCursor(echo.column, row);
            screen_.put(' ');
            screen_.moveCursor(echo.column, row);
          }
        }
        break;
      case Key::Kind::kEnter:
        screen_.newLine();
        if (line.size() > maxLength) line.resize(maxLength);
        return std::optional<std::string>(std::move(line));
      case Key::Kind::kEscape:
        if (escapeCancels) return std::nullopt;
        break;
      case Key::Kind::kOther:
        break;
      case Key::Kind::kBreak:
      case Key::Kind::kSignal:
      case Key::Kind::kFailed:
        stopOn(key, where);
    }
  }
}

char Console::readKey(std::source_location where) { return *keyUntil(false, where); }

std::optional<char> Console::readCancellableKey(std::source_location where) { return keyUntil(true, where); }

std::optional<char> Console::keyUntil(bool escapeCancels, const std::source_location& where) {
  if (!keyHeld_) {  // a key held by keyPressed was waited for on this screen
    present(where);
  }
  Key key = takeKey();
  switch (key.kind) {
    case Key::Kind::kCharacter:
      return static_cast<char>(key.byte);
    case Key::Kind::kEnter:
      return '\r';
    case Key::Kind::kBackspace:
      return '\b';
    case Key::Kind::kEscape:
      if (escapeCancels) return std::nullopt;
      return kNoCharacter;
    case Key::Kind::kOther:
      return kNoCharacter;
    case Key::Kind::kBreak:
    case Key::Kind::kSignal:
    case Key::Kind::kFailed:
      break;
  }
  stopOn(key, where);
}

bool Console::keyPressed(std::source_location where) {
  if (keyHeld_) return true;
  present(where);
  heldKey_ = terminal_.nextKey();
  keyHeld_ = true;
  return true;
}

bool Console::keyPressedWithin(std::chrono::milliseconds limit, std::source_location where) {
  if (keyHeld_) return true;
  present(where);
  std::optional<Key> key = terminal_.nextKeyWithin(limit);
  if (!key) return false;
  heldKey_ = *key;
  keyHeld_ = true;
  return true;
}

}  // namespace veradozi
