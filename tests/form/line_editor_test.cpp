/*
 * Checks the dialogue that asks for a line's label, character set and passcode, and the pools of
 * characters behind the six sets. The pools are tested directly, through setPool and belongsToSet.
 * For the dialogue, a test queues all its keys, runs askLineEntry and then examines the state's
 * fields and the screens recorded at each awaited key. Screens are counted by keys, so a change to
 * a script moves the indexes that follow it. The later tests start from a screen full of hashes,
 * which shows both stray writes and cells that were not blanked.
 */
#include "form/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "form/new_form.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::Place;
using testing::TestPlatform;

// This text is 48 characters long and the next one 51. On the screen each stands between 2 and 44
// spaces, so both run on past column 80.
const std::string kNotInSet = "Characters not in requested set, reenter please.";
const std::string kTooLong = "Passcode longer than the code word, reenter please.";

// A dialogue for line 3 over a form whose pools are made.
struct Dialogue {
  TestPlatform t;
  explicit Dialogue(const std::string& codeWord = "JACKPOT") {
    t.state.WideSet = kWideSet;
    t.state.CodeWord = codeWord;
    t.state.choiceKey = '3';
  }
  void run() { EXPECT_TRUE(askLineEntry(t.state, t.platform)) << "the dialogue was cancelled"; }

  // Every screen shown while the set menu waits for its key.
  std::vector<Screen> setMenus() const {
    // Looks through all screens since the terminal was made, so after a second dialogue the menus
    // of the first are still in front.
    std::vector<Screen> menus;
    for (const Screen& s : t.terminal.shown) {
      // The cursor alone does not tell the menu apart: the passcode prompt starts in column 21 of
      // the same row, so after 32 echoed characters it stands in column 53 too. The text settles
      // it.
      if (s.column() == 53 && s.row() == 20 && s.rowText(20).find("Which set?") != std::string::npos) {
        menus.push_back(s);
      }
    }
    return menus;
  }
};

// --- Membership -----------------------------------------------------------

TEST(CharacterSets, AdmitExactlyTheirKindsOfCharacter) {
  const std::string digits = "0123456789";
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  const std::string symbols = "+-.:;{}[]()*";
  // Every other byte value, the space and the remaining punctuation included.
  std::string outside;
  // The loop runs over int because a char counter could not reach 256. The four kinds hold 10, 26,
  // 26 and 12 characters, which leaves 182 byte values outside.
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    if ((digits + capitals + lower + symbols).find(c) == std::string::npos) outside.push_back(c);
  }
  // Guards the test itself: the space must be among the characters that no set admits.
  ASSERT_NE(outside.find(' '), std::string::npos);

  struct Kind {
    const char* name;
    std::string characters;
    // Element 0 is for set 1, so set n is looked up at n - 1.
    std::array<bool, 6> admittedBySet;
  };
  const std::vector<Kind> kinds = {
      {"digit", digits, {true, false, false, false, true, true}},
      {"capital", capitals, {false, true, false, true, true, true}},
      {"lower-case letter", lower, {false, false, true, true, false, true}},
      {"symbol", symbols, {false, false, false, false, true, true}},
      {"other byte", outside, {false, false, false, false, false, false}},
  };

  ProgramState state;
  // Set 6 takes its pool from the state, so this has to be filled before setPool is asked for it.
  state.WideSet = kWideSet;
  for (const Kind& kind : kinds) {
    for (char c : kind.characters) {
      for (int set = 1; set <= 6; ++set) {
        // One character at a time, so that a failure names the very byte. The cast to unsigned
        // char below prints bytes above 127 as 128 to 255 where char is signed.
        EXPECT_EQ(belongsToSet(std::string(1, c), setPool(set, state)),
                  kind.admittedBySet[static_cast<std::size_t>(set - 1)])
            << kind.name << " " << static_cast<int>(static_cast<unsigned char>(c)) << " with set " << set;
      }
    }
  }
}

TEST(CharacterSets, APasscodeBelongsWhenEveryCharacterDoes) {
  EXPECT_TRUE(belongsToSet("", "0123456789"));
  EXPECT_TRUE(belongsToSet("1111", "0123456789"));
  EXPECT_TRUE(belongsToSet("90210", "0123456789"));
  EXPECT_FALSE(belongsToSet("1234a", "0123456789"));
  EXPECT_FALSE(belongsToSet("a234", "0123456789"));
  EXPECT_FALSE(belongsToSet("12 4", "0123456789"));
}

// The lengths follow from the weights: set 5 has 3 x 26 capitals, 10 digits and 12 symbols, which
// is 100; set 6 has 3 x 26 lower-case letters, 26 capitals and twice the 22 digits and symbols,
// which is 148.
TEST(CharacterSets, PoolsRepeatCharactersToWeightTheDraw) {
  struct Weight {
    int set;
    std::size_t poolLength;
    char character;
    long times;
  };
  ProgramState state;
  state.WideSet = kWideSet;
  for (const Weight& w : std::vector<Weight>{{1, 10, '7', 1},
                                             {2, 26, 'Q', 1},
                                             {3, 26, 'q', 1},
                                             {4, 52, 'q', 1},
                                             {4, 52, 'Q', 1},
                                             {5, 100, 'Q', 3},
                                             {5, 100, '7', 1},
                                             {5, 100, '*', 1},
                                             {6, 148, 'q', 3},
                                             {6, 148, 'Q', 1},
                                             {6, 148, '7', 2},
                                             {6, 148, '*', 2}}) {
    std::string_view pool = setPool(w.set, state);
    EXPECT_EQ(pool.size(), w.poolLength) << "set " << w.set;
    EXPECT_EQ(std::count(pool.begin(), pool.end(), w.character), w.times) << "set " << w.set << " " << w.character;
  }
  // Set 6 is whatever the state holds as its wide pool.
  state.WideSet = "xyz";
  EXPECT_EQ(setPool(6, state), "xyz");
}

// --- The dialogue with scripted keys ---------------------------------------

TEST(LineEditor, LabelKeepsItsFirstSixCharactersPaddedWithSpaces) {
  struct Case {
    std::string typed;
    std::string label;
  };
  for (const Case& c :
       std::vector<Case>{{"", "      "}, {"pin", "pin   "}, {"abcdefgh", "abcdef"}, {"a b!?", "a b!? "}}) {
    Dialogue d;
    // Set 1 and an empty passcode are the shortest way to the end of the dialogue once the label
    // is typed.
    d.t.terminal.line(c.typed).type("1").line("");
    d.run();
    EXPECT_EQ(d.t.state.LineNo, 3);
    EXPECT_EQ(d.t.state.Label, c.label) << "typed \"" << c.typed << "\"";
    // Shown in the form, in line 3's row, as soon as it is typed.
    auto menus = d.setMenus();
    ASSERT_EQ(menus.size(), 1u);
    // Offset 61 is column 62, where the label field begins; it is six cells wide.
    EXPECT_EQ(menus[0].rowText(7).substr(61, 6), c.label);
  }
}

TEST(LineEditor, KeysOtherThanOneToSixRedrawTheSameMenu) {
  Dialogue d;
  // Seven keys are refused here, the five typed ones, Enter and the other key. With the screen
  // that takes the 2, that makes the eight menus expected below.
  d.t.terminal.line("pin").type("0789a").press(Key::Kind::kEnter).press(Key::Kind::kOther).type("2").line("AB");
  const Form before = d.t.state.form;
  d.run();

  auto menus = d.setMenus();
  ASSERT_EQ(menus.size(), 8u);
  for (const Screen& menu : menus) EXPECT_EQ(menu, menus[0]);
  EXPECT_EQ(d.t.state.CharSet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(d.t.state.SetName, "A..Z");
  EXPECT_EQ(d.t.state.Passcode, "AB");
  // The dialogue just collects the entry in the state. The form's cells and the random source must
  // be untouched when it returns.
  EXPECT_EQ(d.t.state.form, before);
  EXPECT_TRUE(d.t.random.bounds.empty());
  EXPECT_TRUE(d.t.terminal.scriptDone());
}

TEST(LineEditor, EmptyPasscodeIsAcceptedWithEverySet) {
  const std::array<std::string, 6> names = {
      "0..9", "A..Z", "a..z", "a..z,A..Z", "A..Z,0..9,+-.:;{}[]()*", "a..z,A..Z,0..9,+-.:;{}[]()*"};
  for (int set = 1; set <= 6; ++set) {
    Dialogue d;
    d.t.terminal.line("key").type(std::string(1, static_cast<char>('0' + set))).line("");
    d.run();
    const std::string& name = names[static_cast<std::size_t>(set - 1)];
    EXPECT_EQ(d.t.state.Passcode, "");
    EXPECT_EQ(d.t.state.CharSet, setPool(set, d.t.state)) << "set " << set;
    EXPECT_EQ(d.t.state.SetName, name);
    // The prompt names the set above the passcode.
    const Screen& prompt = d.t.terminal.shown.back();
    // The prefix is 17 characters, four of indent, eleven of "Characters:" and two spaces, so the
    // comparison ends right after the set's name.
    EXPECT_EQ(prompt.rowText(18).substr(0, 17 + name.size()), "    Characters:  " + name);
  }
}

TEST(LineEditor, RefusedPasscodeGoesBackToTheSetMenuWithItsReason) {
  struct Case {
    const char* what;
    std::string codeWord;
    char set;
    std::string passcode;
    // A reference is enough here, as it is bound to one of the two constants at the top, which
    // outlive the table.
    const std::string& reason;
  };
  for (const Case& c : std::vector<Case>{
           {"letter with digits", "JACKPOT", '1', "12a", kNotInSet},
           {"capital with lower case", "JACKPOT", '3', "abC", kNotInSet},
           {"space", "JACKPOT", '6', "a b", kNotInSet},
           {"outside every pool", "JACKPOT", '6', "ab!", kNotInSet},
           {"not in set and too long", "JACK", '1', "1234a", kNotInSet},
           {"longer than the code word", "JACK", '1', "12345", kTooLong},
           {"too long for 26 letters", "ZYXWVUTSRQPONMLKJIHGFEDCBA", '4', "abcdefghijklmnopqrstuvwxyzA", kTooLong}}) {
    Dialogue d(c.codeWord);
    // The keys after the refused passcode start at the set menu, not at the label. If the label
    // were asked again, the 1 would be taken as its text and the checks below would fail.
    d.t.terminal.line("pin").type(std::string(1, c.set)).line(c.passcode).type("1").line("1234");
    d.run();
    auto menus = d.setMenus();
    ASSERT_EQ(menus.size(), 2u) << c.what;
    EXPECT_EQ(menus[0].rowText(22), std::string(80, ' ')) << c.what;
    // Two spaces, the reason, 44 spaces: what passes column 80 runs on in row 23.
    std::string written = "  " + c.reason + std::string(44, ' ');
    EXPECT_EQ(menus[1].rowText(22), written.substr(0, 80)) << c.what;
    // The second answer is taken; the label was asked once.
    EXPECT_EQ(d.t.state.Passcode, "1234") << c.what;
    EXPECT_EQ(d.t.state.CharSet, "0123456789") << c.what;
    EXPECT_EQ(d.t.state.Label, "pin   ") << c.what;
    EXPECT_TRUE(d.t.terminal.scriptDone()) << c.what;
  }
}

// The limit is inclusive: four characters for a code word of four letters pass, where the case
// with five was refused.
TEST(LineEditor, PasscodeAsLongAsTheCodeWordIsAccepted) {
  Dialogue d("JACK");
  d.t.terminal.line("pin").type("5").line("Q+7*");
  d.run();
  EXPECT_EQ(d.t.state.Passcode, "Q+7*");
  EXPECT_EQ(d.setMenus().size(), 1u);
}

TEST(LineEditor, RefusalTextStaysForTheDialogueAndNotTheNext) {
  Dialogue d;
  // The 9 and the x are no sets and redraw the menu with the refusal still in it. The first menu,
  // the one after the refusal and these two redraws make four.
  d.t.terminal.line("pin").type("1").line("12a").type("9x3").line("abc");
  d.run();
  auto menus = d.setMenus();
  ASSERT_EQ(menus.size(), 4u);
  const std::string refusal = ("  " + kNotInSet + std::string(44, ' ')).substr(0, 80);
  for (std::size_t i = 1; i < menus.size(); ++i) {
    // The label fills columns 62 to 67 and the marker starts in column 73, so together they span
    // 14 cells.
    EXPECT_EQ(menus[i].rowText(22), refusal) << "menu " << i;
    // The marker and the new label stay in line 3's row.
    EXPECT_EQ(menus[i].rowText(7).substr(61, 14), "pin        <--") << "menu " << i;
  }
  EXPECT_EQ(d.t.state.CharSet, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(d.t.state.Passcode, "abc");

  // The passcode prompt blanks the dialogue area, the refusal with it.
  EXPECT_EQ(d.t.terminal.shown.back().rowText(22), std::string(80, ' '));

  // The next dialogue opens its set menu without the refusal.
  d.t.state.choiceKey = '5';
  d.t.terminal.line("car").type("4").line("");
  d.run();
  EXPECT_EQ(d.t.state.LineNo, 5);
  auto next = d.setMenus();
  // Four menus from the first dialogue and one from this one.
  ASSERT_EQ(next.size(), 5u);
  EXPECT_EQ(next.back().rowText(22), std::string(80, ' '));
  EXPECT_EQ(next.back().rowText(9).substr(61, 14), "car        <--");
}

// --- The screen at its main moments -----------------------------------------

// A screen full of '#' (but for the last cell, which would scroll), so that
// every cell the dialogue writes or blanks shows.
void fillWithHashes(Screen& screen) {
  screen.moveCursor(1, 1);
  screen.write(std::string(Screen::kColumns * Screen::kRows - 1, '#'));
}

// Builds the expected rows by laying places over the hashes in order, so a later place wins where
// two overlap. A text must end within its row, since replace would otherwise lengthen the string.
std::vector<std::string> overHashes(const std::vector<Place>& places) {
  std::vector<std::string> rows(Screen::kRows, std::string(Screen::kColumns, '#'));
  rows.back().back() = ' ';
  for (const Place& p : places) {
    rows[static_cast<std::size_t>(p.row - 1)].replace(static_cast<std::size_t>(p.column - 1), p.text.size(), p.text);
  }
  return rows;
}

// Columns 1 to 61 of rows 17 to 22. Columns 62 to 80 of these rows keep what they held.
std::vector<Place> blankDialogueArea() {
  std::vector<Place> places;
  for (int row = 17; row <= 22; ++row) places.push_back({1, row, std::string(61, ' ')});
  return places;
}

std::vector<Place> setMenu(const std::string& bottomRow) {
  // The blanks go in first; added after the menu's texts, they would wipe them.
  auto places = blankDialogueArea();
  places.push_back({73, 7, "<--"});
  places.push_back({62, 7, "pin   "});
  places.push_back({1, 17, "Set 1: 0..9              Set 2: A..Z"});
  places.push_back({1, 18, "Set 3: a..z              Set 4: a..z,A..Z"});
  places.push_back({1, 19, "Set 5: A..Z,0..9,+-.:;{}[]()*"});
  places.push_back({1, 20, "Set 6: a..z,A..Z,0..9,+-.:;{}[]()*   Which set?     "});
  places.push_back({1, 22, bottomRow});
  return places;
}

TEST(LineEditorScreen, EachStepDrawsOnlyItsOwnPlaces) {
  Dialogue d;
  fillWithHashes(d.t.console.screen());
  d.t.terminal.line("pin").type("1").line("12a").type("2").line("AB");
  d.run();
  const auto& shown = d.t.terminal.shown;
  // The summands are the keys of each answer: "pin" and Enter, the 1, "12a" and Enter, the 2, "AB"
  // and Enter. Hence the menu is screen 4, the passcode prompt screen 5 and the menu after the
  // refusal screen 9.
  ASSERT_EQ(shown.size(), 4u + 1 + 4 + 1 + 3);

  {
    SCOPED_TRACE("label prompt");
    auto label = blankDialogueArea();
    label.push_back({73, 7, "<--"});
    label.push_back({1, 17, "Enter Label (6 characters) "});
    expectScreen(shown[0], overHashes(label));
    EXPECT_EQ(shown[0].column(), 28);
    EXPECT_EQ(shown[0].row(), 17);
  }

  {
    SCOPED_TRACE("set menu");
    expectScreen(shown[4], overHashes(setMenu(std::string(48, ' '))));
    EXPECT_EQ(shown[4].column(), 53);
    EXPECT_EQ(shown[4].row(), 20);
  }

  {
    SCOPED_TRACE("passcode prompt");
    auto passcode = blankDialogueArea();
    passcode.push_back({73, 7, "<--"});
    passcode.push_back({62, 7, "pin   "});
    passcode.push_back({5, 18, "Characters:  0..9"});
    passcode.push_back({5, 20, "Enter Passcode: "});
    expectScreen(shown[5], overHashes(passcode));
    EXPECT_EQ(shown[5].column(), 21);
    EXPECT_EQ(shown[5].row(), 20);
  }

  {
    SCOPED_TRACE("set menu after a refusal");
    auto refused = setMenu("  " + kNotInSet);
    // The refusal ends in column 50, and its 44 trailing spaces split at the edge: 30 fill row 22
    // to column 80 and 14 go on in row 23. They wipe hashes outside the dialogue area.
    refused.push_back({51, 22, std::string(30, ' ')});
    refused.push_back({1, 23, std::string(14, ' ')});
    expectScreen(shown[9], overHashes(refused));
    EXPECT_EQ(shown[9].column(), 53);
    EXPECT_EQ(shown[9].row(), 20);
  }
}

TEST(LineEditorScreen, EscapeAtAnyPromptPutsTheScreenBackAsItWas) {
  struct Case {
    const char* where;
    std::function<void(testing::ScriptedTerminal&)> keys;
    // For example, "bank" and Enter are five keys, the 9 is the sixth and Escape the seventh, so
    // the set menu case has 7.
    std::size_t waits;  // screens shown, the one that takes the Escape included
  };
  const std::vector<Case> cases = {
      {"label prompt, nothing typed", [](auto& script) { script.press(Key::Kind::kEscape); }, 1},
      {"label prompt, part typed", [](auto& script) { script.type("ba").press(Key::Kind::kEscape); }, 3},
      {"set menu", [](auto& script) { script.line("bank").type("9").press(Key::Kind::kEscape); }, 7},
      {"passcode prompt", [](auto& script) { script.line("bank").type("2").type("AB").press(Key::Kind::kEscape); }, 9},
      // The refusal text runs on into row 23, outside the dialogue area.
      {"set menu after a refusal",
       [](auto& script) { script.line("bank").type("1").line("12a").press(Key::Kind::kEscape); }, 11},
      {"passcode prompt after a refusal",
       [](auto& script) { script.line("bank").type("1").line("12a").type("1").press(Key::Kind::kEscape); }, 12},
  };
  for (const Case& c : cases) {
    Dialogue d;
    fillWithHashes(d.t.console.screen());
    // Puts the cursor at a place of its own, away from where the writing of the hashes left it, so
    // that the comparison with the earlier screen also proves that it was put back.
    d.t.console.moveCursor(7, 17);
    const Screen before = d.t.console.screen();
    c.keys(d.t.terminal);
    EXPECT_FALSE(askLineEntry(d.t.state, d.t.platform)) << c.where;
    EXPECT_TRUE(d.t.terminal.scriptDone()) << c.where;
    EXPECT_EQ(d.t.terminal.shown.size(), c.waits) << c.where;
    // Marker, new label, prompts and echo are all gone; the cursor too is back.
    EXPECT_EQ(d.t.console.screen(), before) << c.where;
    EXPECT_TRUE(d.t.random.bounds.empty()) << c.where;
  }
}

// A passcode's echo goes once the passcode is read, however its prompt
// ends, also where it ran on past the dialogue area, where neither the set
// menu nor the form screen draws.
TEST(LineEditorScreen, NoPasscodeEchoStaysBehind) {
  struct Case {
    const char* what;
    std::string refused;  // typed first, at set 1
    std::string accepted;
  };
  const std::vector<Case> cases = {
      {"accepted at once", "", "1234"},
      {"refused as longer than the code word", std::string(70, '7'), "12"},
      {"the longest line, refused for its set", std::string(Console::kLineCapacity, 'q'), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialogue d;
    fillWithHashes(d.t.console.screen());
    d.t.terminal.line("pin");
    if (!c.refused.empty()) d.t.terminal.type("1").line(c.refused);
    d.t.terminal.type("1").line(c.accepted);
    d.run();
    // The cells of the longest echo: from column 21 of row 20 on.
    const int echoed = static_cast<int>(std::max(c.refused.size(), c.accepted.size()));
    // Cell 0 is column 21 of row 20, cell 59 is column 80, and cell 60 wraps to column 1 of row
    // 21.
    const auto cell = [](const Screen& screen, int i) { return screen.at(1 + (20 + i) % 80, 20 + (20 + i) / 80); };
    const Screen& last = d.t.console.screen();
    for (int i = 0; i < echoed; ++i) EXPECT_EQ(cell(last, i), ' ') << "echo cell " << i;
    // Outside the dialogue area, nothing further is blanked.
    if ((20 + echoed) % 80 >= 61) {
      // Applies when the echo ends beside the dialogue area. After four characters the next cell
      // is column 25, and after 70 it is column 11 of row 21; both lie in the blanked area and are
      // not checked.
      EXPECT_EQ(cell(last, echoed), '#') << "the cell after the echo";
    }
    if (c.refused.empty()) continue;
    // Beside the set menu that follows the refusal, too.
    const Screen menu = d.setMenus().back();
    // The first index comes to 41, which is column 62 of row 20, the first echoed cell past the
    // dialogue area's edge.
    for (int i = 61 - 21 + 1; i < echoed; ++i) EXPECT_EQ(cell(menu, i), ' ') << "echo cell " << i << " beside the menu";
  }
}

TEST(LineEditor, OtherKeysAtThePromptsDoNotCancel) {
  Dialogue d;
  // One such key goes to each of the three prompts in turn. Unlike Escape, it must leave the
  // dialogue running and add nothing to the label or the passcode.
  d.t.terminal.press(Key::Kind::kOther).line("pin").press(Key::Kind::kOther).type("4");
  d.t.terminal.press(Key::Kind::kOther).line("ab");
  d.run();
  EXPECT_EQ(d.t.state.Label, "pin   ");
  EXPECT_EQ(d.t.state.SetName, "a..z,A..Z");
  EXPECT_EQ(d.t.state.Passcode, "ab");
  EXPECT_TRUE(d.t.terminal.scriptDone());
}

}  // namespace
}  // namespace veradozi
