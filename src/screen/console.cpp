#include "screen/console.h"

#include <utility>
#include <vector>

#include "platform/secret_memory.h"

namespace veradozi {

namespace {

// A line being typed, each character echoed on the screen as it comes.
// Where each echo was written is kept, with the scroll count at the time,
// so Backspace finds it again even after the screen has scrolled. Whatever
// the line holds is wiped when it goes, on every way out, a stop included.
class TypedLine {
 public:
  explicit TypedLine(Screen& screen) : screen_(screen) {
    // Room for the longest line from the start, so the line is never moved
    // to a larger place and leaves no copy behind.
    text_.reserve(Console::kLineCapacity);
  }
  TypedLine(const TypedLine&) = delete;
  TypedLine& operator=(const TypedLine&) = delete;
  ~TypedLine() { wipe(text_); }

  // Adds a typed byte and echoes it; a control code, or a byte beyond the
  // line's capacity, is ignored.
  void type(unsigned char byte) {
    if (byte < 32 || text_.size() >= Console::kLineCapacity) return;
    echoes_.push_back({screen_.column(), screen_.row(), screen_.scrollCount()});
    text_.push_back(static_cast<char>(byte));
    screen_.put(byte);
  }

  // Takes the last character back and blanks its echo, if the screen still
  // shows it.
  void takeBack() {
    if (text_.empty()) return;
    const Echo echo = echoes_.back();
    echoes_.pop_back();
    text_.pop_back();
    const auto scrolled = static_cast<int>(screen_.scrollCount() - echo.scrolls);
    const int row = echo.row - scrolled;
    if (row < 1) return;
    screen_.moveCursor(echo.column, row);
    screen_.put(' ');
    screen_.moveCursor(echo.column, row);
  }

  // Hands the line over, its first `maxLength` characters.
  SecretString take(std::size_t maxLength) {
    if (text_.size() > maxLength) text_.resize(maxLength);
    return std::move(text_);
  }

 private:
  struct Echo {
    int column;
    int row;
    std::uint64_t scrolls;
  };
  Screen& screen_;
  SecretString text_;  // in the secrets' storage: the line may be a passcode
  std::vector<Echo> echoes_;
};

}  // namespace

void Console::present(const std::source_location& where) {
  if (const std::optional<Refusal> refusal = terminal_.present(screen_)) {
    stopWithReport(refusal->code, Location::of(where));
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
    (void)terminal_.present(screen_);  // the break ends the run whether the echo is shown or not
  }
  stopForEnd(key, Location::of(where));
}

SecretString Console::readLine(std::size_t maxLength, std::source_location where) {
  return *lineUntil(maxLength, false, where);
}

std::optional<SecretString> Console::readCancellableLine(std::size_t maxLength, std::source_location where) {
  return lineUntil(maxLength, true, where);
}

std::optional<SecretString> Console::lineUntil(std::size_t maxLength, bool escapeCancels,
                                               const std::source_location& where) {
  TypedLine line(screen_);
  for (;;) {
    present(where);
    const Key key = takeKey();
    switch (key.kind) {
      case Key::Kind::kCharacter:
        line.type(key.byte);
        break;
      case Key::Kind::kBackspace:
        line.takeBack();
        break;
      case Key::Kind::kEnter:
        screen_.newLine();
        return line.take(maxLength);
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
