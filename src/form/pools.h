// The constant character pools: the decoy labels, the widest filler set, and
// the six character sets of the set menu. A pool is a list: a character that
// stands k times in it is drawn k times as often.
#pragma once

#include <array>
#include <string_view>

namespace veradozi {

// The 34 decoy labels, six characters each, joined in order.
// clang-format off
inline constexpr std::string_view kLabelPool =
    "pin   " "bank  " "faxcod" "house " "boxkey" "button"
    "plug  " "pinbox" "driver" "key   " "save  " "lock1 "
    "faxkey" "foggy " "x-ray " "box   " "office" "boxes "
    "check " "fax   " "car   " "sport " "keys  " "pinlok"
    "lock2 " "pin   " "plate " "button" "keyhol" "lock  "
    "switch" "clock " "disk  " "box   ";
// clang-format on

// Lower-case letters three times, capitals once, digits and symbols twice.
inline constexpr std::string_view kWideSet =
    "abcdefghijklmnopqrstuvwxyz"
    "abcdefghijklmnopqrstuvwxyz"
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789+-.:;{}[]()*"
    "0123456789+-.:;{}[]()*";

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

}  // namespace veradozi
