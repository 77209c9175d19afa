// The line editor dialogue: marks the chosen line, reads its new label,
// offers the six character sets and reads the passcode until every character
// belongs to the chosen set and there is a column for each. It writes only in
// the dialogue area and in the row of the chosen line; placing the passcode
// in the form is left to changeLine.
#pragma once

#include <array>
#include <string_view>

#include "form/form.h"
#include "platform/platform.h"

namespace veradozi {

// One entry of the set menu, chosen by the keys 1 to 6.
struct CharacterSet {
  std::string_view menuEntry;  // as the menu shows it
  std::string_view pool;       // filler is drawn from its positions; empty for the wide set
  std::string_view SetName;    // shown above the passcode prompt
};

inline constexpr std::array<CharacterSet, 6> kCharacterSets{{
    {"Set 1: 0..9", "0123456789", "0..9"},
    {"Set 2: A..Z", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A..Z"},
    {"Set 3: a..z", "abcdefghijklmnopqrstuvwxyz", "a..z"},
    {"Set 4: a..z,A..Z", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", "a..z,A..Z"},
    // Each capital three times, so capitals are drawn three times as often.
    {"Set 5: A..Z,0..9,+-.:;{}[]()*",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.:;{}[]()*"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ",
     "A..Z,0..9,+-.:;{}[]()*"},
    // The pool is the state's WideSet, made with the first form.
    {"Set 6: a..z,A..Z,0..9,+-.:;{}[]()*", "", "a..z,A..Z,0..9,+-.:;{}[]()*"},
}};

// The pool of set `number` (1 to 6).
std::string_view setPool(int number, const ProgramState& state);

// Whether every character of `text` occurs somewhere in `pool`, exactly
// (case matters). Only membership counts; empty text always belongs.
bool belongsToSet(std::string_view text, std::string_view pool);

// Runs the dialogue for the line whose digit is in choiceKey. On return
// LineNo, Label (six characters), CharSet, SetName and Passcode hold the
// answers; the passcode belongs to CharSet and is no longer than CodeWord.
void askLineEntry(ProgramState& state, Platform& platform);

}  // namespace veradozi
