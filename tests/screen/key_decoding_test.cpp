/*
 * Feeds made-up terminal reads to the key decoding and checks what the console would be handed for
 * them. The first tests call decodeKey on single reads, where nothing carries over from one read
 * to the next. The others push runs of reads through a KeyDecoder, which holds an unfinished key
 * between calls, so the order of the reads matters and a new decoder is made for each run. given
 * turns each result into a short string and decodeAll collects these, so a table row can state its
 * expected keys as plain text. A read with nothing ready stands for a pause and ends whatever is
 * still held.
 */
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
constexpr KeyCodes kCodes{7, 900, 901, 902, 903, 904, 905, false};
// Equal to none of the numbers in kCodes, so a read with this result is neither a character nor a
// function key and decodes to kWait.
constexpr int kNothingReady = -1;

// The value is 32 bits wide, so a char above 127 has to pass through unsigned char first, as
// bytes() does.
KeyRead character(std::uint32_t c) { return {kCodes.ok, c}; }
// The code goes in the same field as a character would; only the result beside it tells the two
// apart. That is why functionKey('a') has to give kOther and not the letter.
KeyRead functionKey(int code) { return {kCodes.keyCodeYes, static_cast<std::uint32_t>(code)}; }

// One read and what decodeKey must make of it. Rows whose action hands over no key leave the key
// as {}.
struct Case {
  std::string what;
  KeyRead read;
  Action action;
  Key key;  // compared when the action hands a key over
};

// Uses EXPECT and not ASSERT, so one failing row does not hide the rows after it.
void expectDecoded(const std::vector<Case>& cases, bool tooSmall) {
  for (const Case& c : cases) {
    const DecodedKey decoded = decodeKey(c.read, tooSmall, kCodes);
    EXPECT_EQ(decoded.action, c.action) << c.what;
    // Looks at the expected action, not the decoded one: a row that should give a key but gives
    // another action reports both differences.
    if (c.action == Action::kKey) {
      // Kind and byte are printed as numbers, since a control byte in the message would be
      // unreadable.
      EXPECT_EQ(decoded.key, c.key) << c.what << ": kind " << static_cast<int>(decoded.key.kind) << " byte "
                                    << static_cast<int>(decoded.key.byte);
    }
  }
}

// Reads at a usable terminal size. The edges are the point: 126 is still a character, 127 is
// Backspace, and 128 on its own is kOther because decodeKey sees one read only. Control bytes with
// no meaning of their own here, such as 1 and 9, pass through as characters.
TEST(KeyDecoding, ReadsBecomeConsoleKeys) {
  expectDecoded(
      {
          {"a letter", character('a'), Action::kKey, Key::character('a')},
          {"a space", character(' '), Action::kKey, Key::character(' ')},
          {"the last ASCII character", character('~'), Action::kKey, Key::character('~')},
          {"no byte of ASCII", character(0x80), Action::kKey, Key::of(Kind::kOther)},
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

// The same kinds of read with tooSmall set. Keys that would type or edit turn into kIgnore, while
// a pause stays kWait, so the caller can still tell an ignored key from no key.
TEST(KeyDecoding, ATooSmallTerminalTakesOnlyBreakSuspendAndResize) {
  expectDecoded(
      {
          {"a letter", character('a'), Action::kIgnore, {}},
          {"carriage return", character('\r'), Action::kIgnore, {}},
          {"Delete", character(127), Action::kIgnore, {}},
          {"Ctrl-A", character(1), Action::kIgnore, {}},
          {"no byte of ASCII", character(0x80), Action::kIgnore, {}},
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

// The name of what one decoded read hands over, with "resize" for a repaint
// and "wait" where the terminal would block; empty for nothing.
std::string given(const DecodedKey& decoded) {
  // Actions without a key return from here. A read that only adds to an unfinished key also comes
  // out as the empty string, which decodeAll leaves out of its list.
  switch (decoded.action) {
    case Action::kIgnore:
      return "";
    case Action::kWait:
      return "wait";
    case Action::kResize:
      return "resize";
    case Action::kSuspend:
      return "suspend";
    // The only action that goes on to the second switch, so the key is looked at only when one is
    // handed over.
    case Action::kKey:
      break;
  }
  switch (decoded.key.kind) {
    case Kind::kCharacter:
      // The constructor with a count keeps a zero byte as a string of length one, which would
      // otherwise look like nothing handed over.
      return std::string(1, static_cast<char>(decoded.key.byte));
    case Kind::kEscape:
      return "Escape";
    case Kind::kOther:
      return "other";
    case Kind::kBreak:
      return "break";
    // Kinds without a name here show as their number. The tables below expect "kind 1" for Enter
    // and "kind 2" for Backspace, so reordering Key::Kind changes those strings.
    default:
      return "kind " + std::to_string(static_cast<int>(decoded.key.kind));
  }
}

// What a run of reads gives the console, one entry per key handed over. A
// read that ended the key before it is decoded again, as the terminal does.
std::vector<std::string> decodeAll(const std::vector<KeyRead>& reads, bool tooSmall = false,
                                   const InputEncoding& encoding = InputEncoding::utf8()) {
  // One decoder for the whole run, so that what one read leaves unfinished meets the next read.
  KeyDecoder decoder(kCodes, encoding);
  std::vector<std::string> keys;
  for (const KeyRead& read : reads) {
    DecodedKey decoded = decoder.decode(read, tooSmall);
    if (std::string key = given(decoded); !key.empty()) keys.push_back(key);
    // One read can give two entries. With 0xC3 held, Ctrl-Z first ends the broken character as
    // "other" and asks to be decoded again; the second call gives "suspend".
    if (decoded.again) {
      decoded = decoder.decode(read, tooSmall);
      // By the second call the held key is gone, so a single repeat must be enough; a caller needs
      // no loop.
      EXPECT_FALSE(decoded.again) << "a read decoded again ended a key once more";
      if (std::string key = given(decoded); !key.empty()) keys.push_back(key);
    }
  }
  // A key still unfinished after the last read leaves no entry, so rows that want to see it end
  // with a pause or with a further key.
  return keys;
}

using Reads = std::vector<KeyRead>;
// A plain digit put after other reads to show that the decoder is free again: it must come out as
// "3" and not be swallowed.
const Reads three = {character('3')};
const KeyRead esc = character(27);
// A pause: the terminal has nothing more to give at this moment.
const KeyRead none{kNothingReady, 0};

// Without the cast to unsigned char, 0xC3 would widen to 0xFFFFFFC3 where char is signed.
std::vector<KeyRead> bytes(const std::string& text) {
  std::vector<KeyRead> reads;
  for (char c : text) reads.push_back(character(static_cast<unsigned char>(c)));
  return reads;
}

// Joins two runs of reads; the first is taken by value, so the caller's list stays as it was. Rows
// write Reads{esc} because a bare brace list cannot be an operand of +.
std::vector<KeyRead> operator+(std::vector<KeyRead> a, const std::vector<KeyRead>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A run of reads and the entries decodeAll must give for it, in order.
struct Sequence {
  std::string what;
  std::vector<KeyRead> reads;
  std::vector<std::string> given;
};

// Runs at a usable terminal size, each row with a decoder of its own.
void expectSequences(const std::vector<Sequence>& sequences, const InputEncoding& encoding = InputEncoding::utf8()) {
  for (const Sequence& s : sequences) EXPECT_EQ(decodeAll(s.reads, false, encoding), s.given) << s.what;
}

// An Escape is held until the next read decides: a pause makes it Escape, a key makes both
// together one "other". A closing "wait" in a row shows that nothing was held when the pause came.
// Alt-x ends with "wait", but Alt-[ does not, because [ may open a sequence and the pause is used
// up in ending it. Ctrl-C and Ctrl-Z drop the held Escape, and a resize is reported at once while
// the Escape stays held.
TEST(KeyDecoding, EscapeIsOnlyAnEscapeThatNothingFollows) {
  expectSequences({
      {"a lone Escape", {esc, none}, {"Escape"}},
      {"Alt-x", {esc, character('x'), none}, {"other", "wait"}},
      {"Alt-q does not type q", {esc, character('q'), none}, {"other", "wait"}},
      {"Alt with a known key", {esc, functionKey(1000), none}, {"other", "wait"}},
      {"Escape twice at once, as Alt-Escape, is one Escape", {esc, esc, none}, {"Escape"}},
      {"Escape twice, apart", {esc, none, esc, none}, {"Escape", "Escape"}},
      {"Alt-x, then a lone Escape", {esc, character('x'), esc, none}, {"other", "Escape"}},
      {"the key after Alt-x types", {esc, character('x'), character('y')}, {"other", "y"}},
      {"Ctrl-C after Escape still breaks", {esc, character(3)}, {"break"}},
      {"Ctrl-Z after Escape still suspends", {esc, character(26), none}, {"suspend", "wait"}},
      {"a resize between waits for what follows", {esc, functionKey(kCodes.resize), none}, {"resize", "Escape"}},
      {"a resize between and then a key", {esc, functionKey(kCodes.resize), character('x')}, {"resize", "other"}},
      {"a letter is no Escape", {character('e'), none}, {"e", "wait"}},
      // Sequences the library does not know: none of their bytes types.
      {"an unknown control sequence", Reads{esc} + bytes("[99~") + Reads{none}, {"other", "wait"}},
      {"a control sequence numbered like a command", Reads{esc} + bytes("[2~x"), {"other", "x"}},
      {"a control sequence with parameters", Reads{esc} + bytes("[1;9A") + Reads{none}, {"other", "wait"}},
      {"an unknown single shift", Reads{esc} + bytes("Ozq"), {"other", "q"}},
      {"Alt-[ on its own", {esc, character('['), none}, {"other"}},
      {"Alt-O on its own", {esc, character('O'), none}, {"other"}},
      {"Alt with an unknown sequence", Reads{esc, esc} + bytes("[1;9A") + Reads{none}, {"other", "wait"}},
      {"a sequence cut by Ctrl-C", Reads{esc} + bytes("[1\x03"), {"break"}},
      // A byte that cannot go on ends the sequence, which is one key, and
      // counts on its own.
      {"a sequence cut by a letter of another alphabet", Reads{esc} + bytes("[\xC3\x87"), {"other", "\x80"}},
      {"a sequence cut by Enter", Reads{esc} + bytes("[1\r"), {"other", "kind 1"}},
      {"a single shift cut by Backspace", Reads{esc} + bytes("O\x7F"), {"other", "kind 2"}},
      {"a sequence cut by a lone Escape", Reads{esc} + bytes("[1") + Reads{esc, none}, {"other", "Escape"}},
      {"a resize inside a sequence",
       {esc, character('['), functionKey(kCodes.resize), character('A')},
       {"resize", "other"}},
  });
}

TEST(KeyDecoding, EscapeIsNotTakenWhileTheTerminalIsTooSmall) {
  // Not even the pause after the first Escape gives an entry, since it only ends a key that is
  // ignored. Ctrl-C at the end is the one read that counts.
  EXPECT_EQ(decodeAll({esc, none, esc, character('x'), esc, character('['), character('1'), character('A'), esc,
                       character('O'), character('P'), esc, character(3)},
                      true),
            std::vector<std::string>{"break"});
  // A whole character, a first byte cut short by x, a title string ended by BEL, and a mouse
  // report with its three bytes, all without a trace before Ctrl-C.
  EXPECT_EQ(decodeAll(bytes("\xC3\xA9\xC3x\x1B]0;t\x07\x1B[M !!\x03"), true), std::vector<std::string>{"break"});
}

// What the terminal sends of its own is one key that types nothing: mouse
// reports, and its strings up to BEL or the string terminator.
TEST(KeyDecoding, TerminalReportsTypeNothing) {
  // The library's own key for a mouse report. With mouseParameters false, three raw bytes follow
  // it.
  const KeyRead mouse = functionKey(kCodes.mouse);
  // Nearly every row ends in the digit 3, which must type. After Escape [ M exactly three bytes
  // belong to the report: in " X!3" the blank, X and ! are taken. They are taken raw, so 0xC3
  // among them starts no character. BEL is written \a before the 3 because a hex escape would take
  // the digit in as well. An Escape inside a string may begin its terminator; if x follows
  // instead, the string is one key and Alt-x another.
  expectSequences({
      {"a mouse report, its column X", Reads{esc} + bytes("[M X!3"), {"other", "3"}},
      {"a mouse report of bytes above 127", Reads{esc} + bytes("[M\xE0\xFF\xC3") + bytes("3"), {"other", "3"}},
      {"the library's mouse key and its three bytes", Reads{mouse} + bytes(" X!3"), {"other", "3"}},
      {"a mouse report cut short", Reads{esc} + bytes("[M ") + Reads{none}, {"other"}},
      {"a mouse report of the newer kind", Reads{esc} + bytes("[<0;56;2M3"), {"other", "3"}},
      {"its release", Reads{esc} + bytes("[<0;56;2m3"), {"other", "3"}},
      {"Escape [ M after parameters is no mouse report", Reads{esc} + bytes("[2M3"), {"other", "3"}},
      {"a colour answer ended by BEL", Reads{esc} + bytes("]11;rgb:0000/0000/0000\a3"), {"other", "3"}},
      {"a colour answer ended by the string terminator",
       Reads{esc} + bytes("]11;rgb:ffff/ffff/ffff\x1B\\3"),
       {"other", "3"}},
      {"a title with characters of another alphabet", Reads{esc} + bytes("]l\xC3\xA9t\xC3\a3"), {"other", "3"}},
      {"a device control answer", Reads{esc} + bytes("P1+r544e=787465726d\x1B\\3"), {"other", "3"}},
      {"an application program command", Reads{esc} + bytes("_Gi=1;OK\x1B\\3"), {"other", "3"}},
      {"a privacy message", Reads{esc} + bytes("^secret\x1B\\3"), {"other", "3"}},
      {"a start of string", Reads{esc} + bytes("Xabc\x1B\\3"), {"other", "3"}},
      {"a string cut by a pause", Reads{esc} + bytes("]11;rgb") + Reads{none, character('3')}, {"other", "3"}},
      {"a string cut by Enter", Reads{esc} + bytes("]11;\r"), {"other", "kind 1"}},
      {"a string and an Escape, then a pause", Reads{esc} + bytes("]11;") + Reads{esc, none}, {"other"}},
      {"a string cut by Alt-x", Reads{esc} + bytes("]11;\x1Bx3"), {"other", "other", "3"}},
      {"a string cut by a control sequence", Reads{esc} + bytes("]11;\x1B[A3"), {"other", "other", "3"}},
      {"a string cut by Ctrl-C", Reads{esc} + bytes("]11;\x03"), {"break"}},
  });
  // A changed copy, for a terminal whose report follows the mouse key as text up to M.
  KeyCodes newer = kCodes;
  newer.mouseParameters = true;
  // Built by hand because decodeAll uses kCodes.
  KeyDecoder decoder(newer, InputEncoding::utf8());
  std::vector<std::string> keys;
  // Empty results are kept here, so the list shows which read ends the report: the mouse key and
  // "0;56;2" give seven empty entries, M gives "other", and 3 types.
  for (const KeyRead& read : Reads{mouse} + bytes("0;56;2M3")) keys.push_back(given(decoder.decode(read, false)));
  EXPECT_EQ(keys, (std::vector<std::string>{"", "", "", "", "", "", "", "other", "3"}))
      << "the library's mouse key where the terminal sends the newer report";
}

// A byte that cannot start or go on with a character of the locale ends
// what came before, which is one key that types nothing; the byte counts on
// its own. At most one key is lost, and the keys after it are read.
TEST(KeyDecoding, CharactersOfTheLocaleAndBytesThatAreNone) {
  // Characters arrive as UTF-8 and leave as code page bytes: 0xC3 0xA9 is e acute, byte 0x82. The
  // digit is added as a separate run because "\xFF3" would be read as one hex escape. 0xE9 could
  // begin a character of three bytes, so it is the digit that ends it, and the digit still types.
  expectSequences({
      {"e acute", bytes("\xC3\xA9"), {"\x82"}},
      {"a character the code page lacks", bytes("\xE2\x82\xAC") + three, {"other", "3"}},
      {"a byte that begins none", bytes("\x9B") + three, {"other", "3"}},
      {"0xE9, then a digit", bytes("\xE9") + three, {"other", "3"}},
      {"0xFF, then a digit", bytes("\xFF") + three, {"other", "3"}},
      {"a lone first byte, then a pause", bytes("\xC3") + Reads{none, character('3')}, {"other", "3"}},
      {"a first byte, then another", bytes("\xC3\xC3\xA9"), {"other", "\x82"}},
      {"a character cut short by Escape", bytes("\xE2\x98") + Reads{esc, none}, {"other", "Escape"}},
      {"a character cut short by a function key",
       bytes("\xC3") + Reads{functionKey(kCodes.enter)},
       {"other", "kind 1"}},
      {"a character cut short by Ctrl-Z", bytes("\xC3\x1A"), {"other", "suspend"}},
      {"a resize within a character",
       bytes("\xC3") + Reads{functionKey(kCodes.resize), character(0xA9)},
       {"resize", "\x82"}},
      {"Alt with e acute", Reads{esc} + bytes("\xC3\xA9") + three, {"other", "3"}},
      {"Alt with a byte that begins none", Reads{esc} + bytes("\xFF") + three, {"other", "3"}},
  });
  // With one byte to a character nothing is held: 0xC3 0xA9 is two keys here, not one.
  expectSequences(
      {
          {"each byte is a character", bytes("\xC3\xA9\x9B\xFF") + three, {"\xC3", "\xA9", "\x9B", "\xFF", "3"}},
      },
      InputEncoding::codePageBytes());
}

// Every state the decoder can be left in, as the reads that lead there.
std::vector<Sequence> everyUnfinishedKey() {
  // The tests for Ctrl-C and for the pause both run over this list, so a new decoder state is
  // covered by them once it has a row here.
  const KeyRead mouse = functionKey(kCodes.mouse);
  // The expected entries stay empty because these rows are used only for their reads.
  return {
      {"Escape", {esc}, {}},
      {"Escape twice", {esc, esc}, {}},
      {"a control sequence", Reads{esc} + bytes("[1;"), {}},
      {"a single shift", Reads{esc} + bytes("O"), {}},
      {"a mouse report", Reads{esc} + bytes("[M "), {}},
      {"the library's mouse key", {mouse}, {}},
      {"a string", Reads{esc} + bytes("]0;title"), {}},
      {"a string's Escape", Reads{esc} + bytes("P1$r\x1B"), {}},
      {"a first byte", bytes("\xF0"), {}},
      {"two bytes", bytes("\xF0\x9F"), {}},
      {"three bytes", bytes("\xF0\x9F\x98"), {}},
      {"Alt and a first byte", Reads{esc} + bytes("\xC3"), {}},
      {"a resize within a sequence", {esc, character('['), functionKey(kCodes.resize)}, {}},
  };
}

// Tries each unfinished key at both terminal sizes and with both forms of break. Ctrl-C must win
// even where raw bytes are due, as within a mouse report.
TEST(KeyDecoding, CtrlCBreaksWhateverCameBefore) {
  for (bool tooSmall : {false, true}) {
    for (const Sequence& prefix : everyUnfinishedKey()) {
      // Break can come as character 3 or as a function key of the library.
      for (const KeyRead breakKey : {character(3), functionKey(kCodes.breakKey)}) {
        KeyDecoder decoder(kCodes, InputEncoding::utf8());
        // The results are dropped; these reads only bring the decoder into the state.
        for (const KeyRead& read : prefix.reads) decoder.decode(read, tooSmall);
        const DecodedKey decoded = decoder.decode(breakKey, tooSmall);
        EXPECT_EQ(given(decoded), "break") << prefix.what;
        // The break replaces the unfinished key and does not end it first, so the caller has it
        // after one call.
        EXPECT_FALSE(decoded.again) << prefix.what;
        EXPECT_TRUE(decoder.idle()) << prefix.what;
      }
    }
  }
}

// Nothing ready ends whatever was unfinished: one key, and nothing held.
TEST(KeyDecoding, NoPartOfAKeyWaitsPastAPause) {
  for (const Sequence& prefix : everyUnfinishedKey()) {
    KeyDecoder decoder(kCodes, InputEncoding::utf8());
    for (const KeyRead& read : prefix.reads) decoder.decode(read, false);
    // Guards the table itself: a row that left the decoder idle would prove nothing about a pause.
    EXPECT_FALSE(decoder.idle()) << prefix.what;
    const DecodedKey decoded = decoder.decode(none, false);
    EXPECT_EQ(decoded.action, Action::kKey) << prefix.what;
    // The pause is used up in ending the key, so it is not decoded a second time as a wait.
    EXPECT_FALSE(decoded.again) << prefix.what;
    EXPECT_TRUE(decoder.idle()) << prefix.what;
    // A digit that types shows that no part of the old key is left to swallow it.
    EXPECT_EQ(given(decoder.decode(character('3'), false)), "3") << prefix.what;
  }
}

// Only what the library does not wait for itself is waited for.
TEST(KeyDecoding, TheRestOfAKeyIsWaitedForOnlyWhereTheLibraryDoesNot) {
  KeyDecoder decoder(kCodes, InputEncoding::utf8());
  EXPECT_FALSE(decoder.waitsForRest());
  decoder.decode(esc, false);
  // An Escape is held by now, so waitsForRest is not simply the opposite of idle.
  EXPECT_FALSE(decoder.waitsForRest()) << "after Escape";
  decoder.decode(character(']'), false);
  EXPECT_TRUE(decoder.waitsForRest()) << "in a string";
  // Ends the string first; otherwise 0xC3 would be taken as part of its text and not as the start
  // of a character.
  decoder.decode(none, false);
  decoder.decode(character(0xC3), false);
  EXPECT_TRUE(decoder.waitsForRest()) << "within a character";
  decoder.decode(character(0xA9), false);
  EXPECT_FALSE(decoder.waitsForRest()) << "after a whole character";
}

}  // namespace
}  // namespace veradozi
