#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veradozi {
namespace {

struct Conversion {
  const char* what;
  std::string shown;  // code page 437 bytes
  std::string disk;   // UTF-8
};

TEST(DiskNames, TypedCharactersBecomeTheirUtf8OnTheDiskAndBack) {
  for (const Conversion& c : std::vector<Conversion>{
           // clang-format off
           {"plain ASCII", "bank.pin", "bank.pin"},
           {"an accent", "caf\x82", "caf\xc3\xa9"},
           {"a diaeresis", "na\x8bve.pin", "na\xc3\xafve.pin"},
           {"capitals", "\x90\x8e", "\xc3\x89\xc3\x84"},  // ÉÄ
           {"a line-drawing character", "\xc9", "\xe2\x95\x94"},
           {"the house at 127", "\x7f", "\xe2\x8c\x82"},
           {"the no-break space at 255", "\xff", "\xc2\xa0"},
           {"a directory part", "../old/\x81" "ber", "../old/\xc3\xbc" "ber"},
           {"nothing", "", ""},
           // clang-format on
       }) {
    EXPECT_EQ(diskName(c.shown), c.disk) << c.what;
    EXPECT_EQ(shownName(c.disk), c.shown) << c.what;
  }
}

TEST(DiskNames, WhatTheScreenCannotShowIsAQuestionMark) {
  for (const Conversion& c : std::vector<Conversion>{
           // clang-format off
           {"a character code page 437 lacks", "snow?.pin", "snow\xe2\x98\x83.pin"},
           {"a character beyond the first plane", "?", "\xf0\x9f\x98\x80"},
           {"Latin-1, not UTF-8", "caf?", "caf\xe9"},
           {"a stray continuation byte", "a?b", "a\x80" "b"},
           {"a cut sequence at the end", "ab?", "ab\xe2"},
           {"a cut sequence before ASCII", "?x", "\xc3x"},
           {"an overlong slash", "??", "\xc0\xaf"},
           {"a surrogate", "???", "\xed\xa0\x80"},
           {"past U+10FFFF", "????", "\xf4\x90\x80\x80"},
           {"control characters", "a??[2J?", "a\x1b\x07[2J\x7f"},
           {"a C1 control", "?", "\xc2\x9b"},
           // clang-format on
       }) {
    EXPECT_EQ(shownName(c.disk), c.shown) << c.what;
  }
}

// Every byte a key types comes back from the disk as it was typed. The
// glyphs of bytes 1 to 31, which no key types, are shown as "?", so that a
// name holding one can be typed as the listing shows it.
TEST(DiskNames, EveryTypedByteComesBackFromTheDisk) {
  std::string every;
  for (int b = 32; b < 256; ++b) every.push_back(static_cast<char>(b));
  EXPECT_EQ(shownName(diskName(every)), every);
  EXPECT_EQ(shownName("\xe2\x98\xba-\xe2\x99\xaa-\xe2\x86\x95"), "?-?-?");  // the glyphs of bytes 1, 13 and 18
}

}  // namespace
}  // namespace veradozi
