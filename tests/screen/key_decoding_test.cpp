#include "screen/key_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veradozi {
namespace {

using Action = DecodedKey::Action;
using Kind = Key::Kind;

// Made-up library numbers, none equal to a character code that matters, so
// a rule that used a library number of its own instead of these shows.
constexpr KeyCodes kCodes{7, 900, 901, 902, 903, 904};
constexpr int kNothingReady = -1;

KeyRead character(std::uint32_t c) { return {kCodes.ok, c}; }
KeyRead functionKey(int code) { return {kCodes.keyCodeYes, static_cast<std::uint32_t>(code)}; }

struct Case {
  std::string what;
  KeyRead read;
  Action action;
  Key key;  // compared when the action hands a key over
};

void expectDecoded(const std::vector<Case>& cases, bool tooSmall) {
  for (const Case& c : cases) {
    const DecodedKey decoded = decodeKey(c.read, tooSmall, kCodes);
    EXPECT_EQ(decoded.action, c.action) << c.what;
    if (c.action == Action::kKey) {
      EXPECT_EQ(decoded.key, c.key) << c.what << ": kind " << static_cast<int>(decoded.key.kind) << " byte "
                                    << static_cast<int>(decoded.key.byte);
    }
  }
}

TEST(KeyDecoding, ReadsBecomeConsoleKeys) {
  expectDecoded(
      {
          {"a letter", character('a'), Action::kKey, Key::character('a')},
          {"a space", character(' '), Action::kKey, Key::character(' ')},
          {"the last ASCII character", character('~'), Action::kKey, Key::character('~')},
          {"a code page glyph", character(U'\u00C7'), Action::kKey, Key::character(0x80)},
          {"a glyph for a control byte", character(U'\u263A'), Action::kKey, Key::character(1)},
          {"a character the code page lacks", character(U'\u20AC'), Action::kKey, Key::of(Kind::kOther)},
          {"carriage return", character('\r'), Action::kKey, Key::of(Kind::kEnter)},
          {"line feed", character('\n'), Action::kKey, Key::of(Kind::kEnter)},
          {"Ctrl-H", character(8), Action::kKey, Key::of(Kind::kBackspace)},
          {"Delete", character(127), Action::kKey, Key::of(Kind::kBackspace)},
          {"Ctrl-C", character(3), Action::kKey, Key::of(Kind::kBreak)},
          {"Ctrl-Z", character(26), Action::kSuspend, {}},
          {"Tab passes as its byte", character('\t'), Action::kKey, Key::character('\t')},
          {"Ctrl-A passes as its byte", character(1), Action::kKey, Key::character(1)},
          {"the Enter key", functionKey(kCodes.enter), Action::kKey, Key::of(Kind::kEnter)},
          {"the Backspace key", functionKey(kCodes.backspace), Action::kKey, Key::of(Kind::kBackspace)},
          {"the Break key", functionKey(kCodes.breakKey), Action::kKey, Key::of(Kind::kBreak)},
          {"an arrow", functionKey(1000), Action::kKey, Key::of(Kind::kOther)},
          {"a function key numbered like a letter", functionKey('a'), Action::kKey, Key::of(Kind::kOther)},
          {"a resize", functionKey(kCodes.resize), Action::kResize, {}},
          {"nothing ready", {kNothingReady, 0}, Action::kWait, {}},
          {"a result that is neither", {12345, 'a'}, Action::kWait, {}},
      },
      false);
}

TEST(KeyDecoding, ATooSmallTerminalTakesOnlyBreakSuspendAndResize) {
  expectDecoded(
      {
          {"a letter", character('a'), Action::kIgnore, {}},
          {"carriage return", character('\r'), Action::kIgnore, {}},
          {"Delete", character(127), Action::kIgnore, {}},
          {"Ctrl-A", character(1), Action::kIgnore, {}},
          {"a character the code page lacks", character(U'\u20AC'), Action::kIgnore, {}},
          {"the Enter key", functionKey(kCodes.enter), Action::kIgnore, {}},
          {"the Backspace key", functionKey(kCodes.backspace), Action::kIgnore, {}},
          {"an arrow", functionKey(1000), Action::kIgnore, {}},
          {"Ctrl-C", character(3), Action::kKey, Key::of(Kind::kBreak)},
          {"Ctrl-Z", character(26), Action::kSuspend, {}},
          {"the Break key", functionKey(kCodes.breakKey), Action::kKey, Key::of(Kind::kBreak)},
          {"a resize", functionKey(kCodes.resize), Action::kResize, {}},
          {"nothing ready", {kNothingReady, 0}, Action::kWait, {}},
      },
      true);
}

// What a run of reads gives the console, one entry per key handed over, with
// "resize" for a repaint and "wait" where the terminal would block.
std::vector<std::string> decodeAll(const std::vector<KeyRead>& reads, bool tooSmall = false) {
  KeyDecoder decoder(kCodes);
  std::vector<std::string> given;
  for (const KeyRead& read : reads) {
    const DecodedKey decoded = decoder.decode(read, tooSmall);
    switch (decoded.action) {
      case Action::kIgnore:
        break;
      case Action::kWait:
        given.push_back("wait");
        break;
      case Action::kResize:
        given.push_back("resize");
        break;
      case Action::kSuspend:
        given.push_back("suspend");
        break;
      case Action::kKey:
        switch (decoded.key.kind) {
          case Kind::kCharacter:
            given.push_back(std::string(1, static_cast<char>(decoded.key.byte)));
            break;
          case Kind::kEscape:
            given.push_back("Escape");
            break;
          case Kind::kOther:
            given.push_back("other");
            break;
          case Kind::kBreak:
            given.push_back("break");
            break;
          default:
            given.push_back("kind " + std::to_string(static_cast<int>(decoded.key.kind)));
        }
    }
  }
  return given;
}

TEST(KeyDecoding, EscapeIsOnlyAnEscapeThatNothingFollows) {
  const KeyRead esc = character(27);
  const KeyRead none{kNothingReady, 0};
  struct Sequence {
    std::string what;
    std::vector<KeyRead> reads;
    std::vector<std::string> given;
  };
  for (const Sequence& s : std::vector<Sequence>{
           {"a lone Escape", {esc, none}, {"Escape"}},
           {"Alt-x", {esc, character('x'), none}, {"other", "wait"}},
           {"Alt-X does not type X", {esc, character('X'), none}, {"other", "wait"}},
           {"Alt with a known key", {esc, functionKey(1000), none}, {"other", "wait"}},
           {"Alt-Escape", {esc, esc, none}, {"other"}},
           {"Escape twice, apart", {esc, none, esc, none}, {"Escape", "Escape"}},
           {"Alt-x, then a lone Escape", {esc, character('x'), esc, none}, {"other", "Escape"}},
           {"the key after Alt-x types", {esc, character('x'), character('y')}, {"other", "y"}},
           {"Ctrl-C after Escape still breaks", {esc, character(3)}, {"break"}},
           {"Ctrl-Z after Escape still suspends", {esc, character(26), none}, {"suspend", "wait"}},
           {"a resize between waits for what follows", {esc, functionKey(kCodes.resize), none}, {"resize", "Escape"}},
           {"a resize between and then a key", {esc, functionKey(kCodes.resize), character('x')}, {"resize", "other"}},
           {"a letter is no Escape", {character('e'), none}, {"e", "wait"}},
           // Sequences the library does not know: none of their bytes types.
           {"an unknown control sequence",
            {esc, character('['), character('9'), character('9'), character('~'), none},
            {"other", "wait"}},
           {"a control sequence numbered like a command",
            {esc, character('['), character('2'), character('~'), character('x')},
            {"other", "x"}},
           {"a control sequence with parameters",
            {esc, character('['), character('1'), character(';'), character('9'), character('A'), none},
            {"other", "wait"}},
           {"an unknown single shift", {esc, character('O'), character('z'), character('q')}, {"other", "q"}},
           {"Alt-[ on its own", {esc, character('['), none}, {"other"}},
           {"Alt-O on its own", {esc, character('O'), none}, {"other"}},
           {"Alt with an unknown sequence",
            {esc, esc, character('['), character('1'), character(';'), character('9'), character('A'), none},
            {"other", "wait"}},
           {"a sequence cut by Ctrl-C", {esc, character('['), character('1'), character(3)}, {"break"}},
           {"a sequence cut by a letter of another alphabet",
            {esc, character('['), character(U'\u00C7')},
            {std::string(1, '\x80')}},
           {"a sequence cut by a lone Escape", {esc, character('['), character('1'), esc, none}, {"Escape"}},
           {"a resize inside a sequence",
            {esc, character('['), functionKey(kCodes.resize), character('A')},
            {"resize", "other"}},
       }) {
    EXPECT_EQ(decodeAll(s.reads), s.given) << s.what;
  }
}

TEST(KeyDecoding, EscapeIsNotTakenWhileTheTerminalIsTooSmall) {
  const KeyRead esc = character(27);
  const KeyRead none{kNothingReady, 0};
  EXPECT_EQ(decodeAll({esc, none, esc, character('x'), esc, character('['), character('1'), character('A'), esc,
                       character('O'), character('P'), esc, character(3)},
                      true),
            std::vector<std::string>{"break"});
}

}  // namespace
}  // namespace veradozi
